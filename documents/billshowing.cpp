/*
 * Supplies the descriptive text that surrounds a bill: lookup names on its dataset, a notice about
 * the fixed account its type posts to, and a formatted account balance. The notice turns the bill
 * type into a role through BillFixedRole, then follows that role from Accnts to Facmast and
 * finally to Fbills, stopping at the first step that settles the answer. The notice and the
 * balance query the connection of the shared data module on each call, so they reflect stored rows
 * and not unsaved edits.
 */
#include "billshowing.h"

#include "documentrules_p.h"

#include "core/fixedaccounts.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/field.h"

#include <QVariant>

namespace Documents {

using namespace Rules;

void AddBillLookupFields(TDataModule1 &dm)
{
    // The key is a QString, unlike the other names, because the account currency column is
    // obtained from a call at run time.
    const struct
    {
        const char *name;
        QString key;
        Platform::Dataset *lookup;
        const char *lookupKey;
        const char *result;
    } lookups[] = {
        {"BlCurDesc", text("Bl_cur"), &dm.TCurType, "Cur_Code", "Cur_Desc"},
        {"BlAcCurDesc", Core::accountCurrencyColumn(), &dm.TCurType, "Cur_Code", "Cur_Desc"},
        {"CashAcDesc", text("Bl_CashAc"), &dm.facmast, "MS_NUM", "MS_DESC"},
        {"SalesManName", text("Bl_SaleMan"), &dm.facmast, "MS_NUM", "MS_DESC"},
        {"SmNsbhTypeName", text("Bl_SMNsbhType"), &dm.SMNesbah, "Num", "Name"},
        {"GrsnName", text("Bl_AcNext"), &dm.Nadel, "Num", "Name"},
        {"ProjectName", text("Bl_Project"), &dm.Projects, "Num", "Name"},
    };
    // The findField check lets this run again on the same dataset without adding a field twice.
    for (const auto &lookup : lookups)
        if (!dm.fbills.findField(text(lookup.name)))
            dm.fbills.addLookupField(text(lookup.name), lookup.key, lookup.lookup,
                                     text(lookup.lookupKey), text(lookup.result));
}

int BillFixedRole(int type)
{
    switch (type) {
    case 1:
    case 11:
        return 2;
    case 2:
        return 3;
    case 3:
    case 13:
        return 4;
    case 4:
        return 5;
    default:
        return 0;
    }
}

std::optional<QString> BillFixedAccountNotice(int type)
{
    const int role = BillFixedRole(type);
    if (role == 0)
        return std::nullopt;
    Platform::Connection &db = module().connection();
    Platform::Statement roleRow(db, text("SELECT acno, \"desc\" FROM Accnts WHERE no = :role"));
    roleRow.bind({{text("role"), role}});
    if (!roleRow.next())
        return std::nullopt;
    // A null acno also reads as 0, so it takes the same branch as an account stored as 0.
    const double account = roleRow.value(0).toDouble();
    const QString roleName = roleRow.value(1).toString();
    const QChar lineBreak = QLatin1Char('\n');
    if (account == 0)
        return text("رقم ح/المبيعات غير مسجل في الحسابات الثابتة") + lineBreak
            + Core::FixedAccountPlace(db, role);
    Platform::Statement chart(db, text("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :a"));
    chart.bind({{text("a"), account}});
    if (!chart.next())
        return text("رقم حساب [") + roleName + text("]  غير مسجل في ملف الحسابات  ") + lineBreak
            + text("رجاء مراجعة رقم الحساب المذكور في خصائص المجموعة --> الحسابات الثابتة");
    // Only existence matters: the query yields 1 for the first match, and an invalid value when
    // the type has no bill.
    const bool hasDocuments = db.scalar(text("SELECT 1 FROM Fbills WHERE Bl_type = :t LIMIT 1"),
                                        {{text("t"), type}})
                                  .isValid();
    if (hasDocuments)
        return std::nullopt;
    // Fixed notation with no decimals keeps long account numbers whole; the default format would
    // show 1234567 as 1.23457e+06.
    return text("رقم حساب [") + roleName + text("]المسجل في ملف الحسابات ") + lineBreak
        + QString::number(account, 'f', 0) + text("[") + chart.value(0).toString() + text("]")
        + lineBreak + text("سيتم تسجيل القيد المحاسبي على الحساب المذكور") + lineBreak
        + text("بإستثناء الأصناف المسجل لها حساب متاجرة في كرت الصنف") + lineBreak
        + text("للتعديل من خلال خصائص المجموعة --> الحسابات الثابتة");
}

QString AccountBalanceText(double account, int accountCurrency)
{
    TDataModule1 &dm = module();
    Platform::Statement balance(dm.connection(),
                                text("SELECT MS_LBAL, MS_LBAL2 FROM Facmast WHERE MS_NUM = :a"));
    balance.bind({{text("a"), account}});
    if (!balance.next())
        return QString();
    // Currency 0 counts as local too, like 1. The same flag picks both the decimals and the
    // balance column, so the two must stay in step. Decimals outside 2 to 4 fall back to 2: a
    // setting of 3 is kept, while 0 or 5 shows two places.
    const bool local = accountCurrency <= 1;
    const int decimals = local ? dm.LocalDecimals : dm.DefCurDecimals;
    return Platform::Field::displayTextOf(balance.value(local ? 0 : 1), Platform::FieldType::Float,
                                          TDataModule1::amountFormat(
                                              decimals >= 2 && decimals <= 4 ? decimals : 2));
}

} // namespace Documents
