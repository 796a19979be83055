/*
 * Runs an action and turns its failure into a message and false, leaving the caller without the
 * exception.
 */
#include "reporterrors.h"

#include "platform/errors.h"
#include "platform/messageservice.h"

#include <QString>

#include <exception>

namespace Platform {

bool runReportingErrors(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const Abort &) {
    } catch (const AppError &error) {
        // An empty user message gives way to the technical detail.
        const QString text = error.userMessage().isEmpty() ? error.detail() : error.userMessage();
        messages().showMessage(text);
    } catch (const std::exception &error) {
        messages().showMessage(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace Platform
