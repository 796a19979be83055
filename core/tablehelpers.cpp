/*
 * Opens, closes and rereads the shared tables of a data module for the windows that use them, and
 * works out the period a document list starts with. Tables given by name are first looked up by
 * namedDatasets, then opened, posted, cancelled or closed in list order. Title sorting is passed
 * on to a sorter that another module installs, and the document type and fiscal dates come from
 * the main data module.
 */
#include "tablehelpers.h"

#include "tdatamodule1.h"

#include "platform/datamodule.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/sqlvalue.h"

#include <QList>

#include <utility>

namespace Core {

namespace {

// Resolves the whole list before returning, so an unknown name throws before the caller has
// opened, cancelled or closed any table.
QList<Platform::Dataset *> namedDatasets(const Platform::DataModule &owner,
                                          const QStringList &names)
{
    QList<Platform::Dataset *> datasets;
    for (const QString &name : names) {
        Platform::Dataset *dataset = owner.findDataset(name);
        if (!dataset)
            throw Platform::DatabaseError(QString(),
                                          QStringLiteral("no table component named ") + name);
        datasets.append(dataset);
    }
    return datasets;
}

TitleSorter &titleSorter()
{
    static TitleSorter sorter;
    return sorter;
}

} // namespace

void SetTitleSorter(TitleSorter sorter)
{
    titleSorter() = std::move(sorter);
}

std::optional<Qt::SortOrder> SortByTitle(Platform::Dataset &dataset, const QString &fieldName)
{
    // Calling an empty std::function would throw, so a missing sorter is answered with no sort
    // order.
    if (!titleSorter())
        return std::nullopt;
    return titleSorter()(dataset, fieldName);
}

void OpenTablesByName(Platform::DataModule &owner, const QStringList &names)
{
    for (Platform::Dataset *dataset : namedDatasets(owner, names))
        if (!dataset->isActive())
            dataset->open();
}

void CloseTablesByName(Platform::DataModule &owner, const QStringList &names, bool ask)
{
    const QList<Platform::Dataset *> datasets = namedDatasets(owner, names);
    bool pending = false;
    for (Platform::Dataset *dataset : datasets)
        if (dataset->isEditing()) {
            pending = true;
            break;
        }
    // With no row being edited the tables stay open, even when ask is set.
    if (!pending)
        return;
    if (!ask) {
        for (Platform::Dataset *dataset : datasets)
            dataset->cancel();
        return;
    }
    const bool save = AskSaveChanges();
    // Every table is saved (or its changes dropped) before any is closed: a post refused on the
    // way leaves them all open, so that the window stays usable and can be closed again.
    for (Platform::Dataset *dataset : datasets) {
        // A named table may never have been opened; it has no row to post or cancel.
        if (!dataset->isActive())
            continue;
        if (save)
            dataset->post();
        else
            dataset->cancel();
    }
    for (Platform::Dataset *dataset : datasets)
        dataset->close();
}

bool AskSaveChanges()
{
    Platform::MessageService::Message question;
    question.text = QString::fromUtf8("هل تريد حفظ التغيرات ؟");
    question.title = QString::fromUtf8("حفظ");
    question.buttons = Platform::MessageService::Buttons::YesNo;
    question.defaultAnswer = Platform::MessageService::Answer::Yes;
    question.isQuestion = true;
    return Platform::messages().ask(question) == Platform::MessageService::Answer::Yes;
}

void ReopenDataSet(Platform::Dataset &dataset, bool keepPosition, bool filterByType)
{
    // Taken before the close, while the dataset still has a current row to mark.
    const Platform::Bookmark position = dataset.bookmark();
    dataset.close();
    // Set while the dataset is closed, so the open below already works with the new filter; a
    // DocType of 3 gives "bl_type=3".
    if (filterByType && DataModule1)
        dataset.setFilter(QStringLiteral("bl_type=") + QString::number(DataModule1->DocType));
    dataset.open();
    if (keepPosition && position.isValid())
        dataset.gotoBookmark(position);
}

Period DocumentListPeriod(TDataModule1 &dataModule)
{
    const Period fiscalYear{dataModule.FiscalBegin, dataModule.FiscalEnd};
    const int mode = dataModule.ListPeriodMode;
    if (mode != 1 && mode != 2)
        return fiscalYear;
    // max() over no rows yields NULL, which ends as an invalid day below and so falls back to the
    // fiscal year.
    const QVariant last = dataModule.connection().scalar(
        QStringLiteral("Select max(bl_date) as MxDate from fbills where bl_type = ")
        + QString::number(dataModule.DocType));
    const QVariant stored = Platform::SqlValue::dateFromStorage(last);
    // The stored value may convert to a date with a time or to a plain date; the time part is
    // dropped.
    const QDate day = stored.typeId() == QMetaType::QDateTime ? stored.toDateTime().date()
                                                              : stored.toDate();
    if (!day.isValid())
        return fiscalYear;
    if (mode == 2)
        return {day, day};
    const QDate first(day.year(), day.month(), 1);
    // Stepping back a day from the next month's first gives the right month end: for 15 February
    // 2024 the period runs from 1 February to 1 March less one day, 29 February.
    return {first, first.addMonths(1).addDays(-1)};
}

} // namespace Core
