#pragma once

#include "platform/datamodule.h"

#include <QString>

#include <optional>

class TDm1F;

namespace Platform {
class Dataset;
}

// The accounting data module: services the accounting windows share (grid sorting, scratch
// tables of the balance reports). Created at start after the main data module.
//
// Grid sorting keeps one sort state for every grid of the program: a grid hands its title
// clicks to WwDbgridSort and takes its arrow from WwDbgridTitImg.
//
//     grid->setSortHandler([](Platform::DataGrid &grid, const QString &field) {
//         DmAc->WwDbgridSort(*grid.dataset(), field);
//         if (const auto order = DmAc->WwDbgridTitImg(field))
//             grid.setSortIndicator(field, *order);
//     });
//
// List windows opened with Tag 0 copy their query's text without its order clause into
// ListBaseSql and their default order into SortOrderSql when shown, and rebuild the query's
// text as ListBaseSql + SortOrderSql whenever the query closes, so that a chosen order also
// holds for later refreshes.
class TDmAc : public Platform::DataModule
{
    Q_OBJECT

public:
    explicit TDmAc(TDm1F &dm1f, QObject *parent = nullptr);
    ~TDmAc() override;

    // A click on the title of `fieldName` in a grid over `dataset`. The direction flips first
    // (SortDesc, whatever grid or column was clicked before; the first click after start sorts
    // descending) and SortField takes the name. When the name is a data field of the dataset,
    // the open dataset is sorted by it in that direction and SortOrderSql becomes " Order by "
    // + the field's quoted name + " DESC" or " ASC". A lookup or calculated column, or a name
    // the dataset does not have, sorts nothing and leaves SortOrderSql as it was: the clause is
    // only ever made of the dataset's own column names.
    void WwDbgridSort(Platform::Dataset &dataset, const QString &fieldName);

    // The arrow of a grid title: descending or ascending for the field last clicked (any letter
    // case), nothing for the other titles, which keep what they show.
    std::optional<Qt::SortOrder> WwDbgridTitImg(const QString &fieldName) const;

    // Drops the table `tableName` of the company connection (a scratch table or a temporary
    // one) when a table of exactly that name, letter case included, exists; nothing otherwise.
    // Throws DatabaseError when the drop fails.
    void RemoveAcFinalTemp(const QString &tableName);

    // The shared sort state (never reset while the program runs).
    int SortDesc = 0;
    QString SortField;
    QString SortOrderSql;
    QString ListBaseSql;

private:
    TDm1F &m_dm1f;
};

// The single instance, created at start.
extern TDmAc *DmAc;
