#pragma once

#include "app/programwindows.h"
#include "accounting/tdmac.h"
#include "core/searchwindows.h"
#include "core/tdm1f.h"
#include "core/tfrmpreview.h"

#include <memory>

// What the program installs before its first window opens, for the tests that open its windows
// as the menus do: the accounting data module on the users-and-options module, the print
// preview and every window registered under its menu name. With Searches::PickNothing the
// account and item searches a field's exit may open pick nothing, without a window. Everything
// is undone when it goes (make it after the company's data modules, drop it before them).
class ProgramWindowServices
{
public:
    enum class Searches { Program, PickNothing };

    explicit ProgramWindowServices(TDm1F &dm1f, Searches searches = Searches::Program)
        : m_accounting(std::make_unique<TDmAc>(dm1f))
        , m_preview(std::make_unique<TFrmPreview>())
        , m_searches(searches)
    {
        DmAc = m_accounting.get();
        FrmPreview = m_preview.get();
        registerProgramWindows();
        if (m_searches == Searches::PickNothing) {
            Core::SearchWindows::setAccountSearch([] {});
            Core::SearchWindows::setItemSearch([] {});
        }
    }

    ~ProgramWindowServices()
    {
        if (m_searches == Searches::PickNothing) {
            Core::SearchWindows::setAccountSearch({});
            Core::SearchWindows::setItemSearch({});
        }
        FrmPreview = nullptr;
        m_preview.reset();
        DmAc = nullptr;
        m_accounting.reset();
    }

    ProgramWindowServices(const ProgramWindowServices &) = delete;
    ProgramWindowServices &operator=(const ProgramWindowServices &) = delete;

private:
    std::unique_ptr<TDmAc> m_accounting;
    std::unique_ptr<TFrmPreview> m_preview;
    Searches m_searches;
};
