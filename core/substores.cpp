/*
 * Supplies one fixed Arabic message, built from UTF-8 on each call, with a line break after its
 * first sentence.
 */
#include "substores.h"

namespace Core {

QString ItemWithoutStoresMessage()
{
    return QString::fromUtf8(
        "لا توجد مخازن فرعية مسجلة للصنف\n"
        "تسجل مخازن الصنف في كرت الصنف ← صفحة «المخازن الفرعية»، ويوقف استخدام المخازن "
        "الفرعية في خصائص المجموعة ← صفحة «التنبيهات» ← «إستخدام المخازن الفرعية»، ويسري "
        "تغييره عند فتح المجموعة من جديد");
}

} // namespace Core
