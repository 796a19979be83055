/*
 * Builds the accounting main menu as one constant table and finds its entries by component name. A
 * builder appends one row per entry and remembers the menu or submenu being filled, so the order
 * of its calls decides both the order of the rows and the parent of each item. Each row-adding
 * call returns a light handle whose chained setters write the rest of the row. Nothing is opened
 * or run here: a row only records what to check, open, run and hand over. The table is built on
 * first request and then kept, and the name index holds pointers into that same table.
 */
#include "menuentry.h"

#include <QHash>

#include <deque>

namespace Admin {

namespace {

using Change = MenuEntry::ControlSetting::Change;
using Target = MenuEntry::HandOver::Target;

// Captions and messages are Arabic literals, so the bytes are decoded as UTF-8 explicitly; this
// source has to stay saved and compiled as UTF-8 or the menu text turns to garbage.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One row of the table under construction, filled by chained calls.
struct Row
{
    // A reference to the row inside the builder, not a copy. Copying a Row therefore still writes
    // to the same entry, and a Row must not outlive the builder that made it. Each setter returns
    // *this so that a whole entry can be written as one statement.
    MenuEntry &e;

    // With the side left out, docSide is set to NotWritten (-1), not left as it was: type(50)
    // gives 50 and -1, type(50, 2) gives 50 and 2. A second call on the same row replaces both
    // numbers.
    Row &type(int docType, int docSide = MenuEntry::NotWritten)
    {
        e.docType = docType;
        e.docSide = docSide;
        return *this;
    }
    // Sets only the flag that the type is written once the window exists; the numbers themselves
    // still come from type(), and the two calls may stand in either order.
    Row &typeAfterCreation()
    {
        e.typeAfterCreation = true;
        return *this;
    }
    // Sets the action together with its argument, so a row can't name a window and lack the action
    // for it. opens(), runs() and popup() all write the same action field, so the last one called
    // on a row decides.
    Row &opens(const char *window)
    {
        e.action = MenuEntry::Action::OpenWindow;
        e.window = s(window);
        return *this;
    }
    Row &runs(const char *item)
    {
        e.action = MenuEntry::Action::RunEntry;
        e.runs = s(item);
        return *this;
    }
    // Independent of runs(): an entry that runs another one isn't gated by it unless the row says
    // so as well, as "N67" does with both runs("N62") and gate("N62").
    Row &gate(const char *item)
    {
        e.gate = s(item);
        return *this;
    }
    // The field is a std::optional, so tag(0) is a value to be written and differs from a row
    // without this call, whose tag stays unset.
    Row &tag(int tag)
    {
        e.tag = tag;
        return *this;
    }
    // The window takes the entry's caption.
    Row &caption()
    {
        // Stores the placeholder and not the text; captionFor() puts the caption in later, so this
        // call can stand anywhere in the chain and follows any change to the entry's caption.
        e.windowCaption = s("{item}");
        return *this;
    }
    Row &caption(const char *text)
    {
        e.windowCaption = s(text);
        return *this;
    }
    Row &modeless()
    {
        e.modeless = true;
        return *this;
    }
    Row &newEachTime()
    {
        e.newEachTime = true;
        return *this;
    }
    // The row stays in the table and findMenuEntry() still returns it; only its visible flag is
    // cleared.
    Row &hidden()
    {
        e.visible = false;
        return *this;
    }
    // Records only the text of the key to display. It binds no shortcut, and the same key may
    // stand on two rows, as F2 does on "SpeedButton3" and "N23".
    Row &key(const char *key)
    {
        e.keyShown = s(key);
        return *this;
    }
    Row &needs(MenuEntry::Requirement requirement)
    {
        e.requirement = requirement;
        return *this;
    }
    // Adds a value for a variable of the data module. Calls accumulate in the order written, and
    // naming the same variable twice would leave two records, not replace the first.
    Row &setState(const char *name, const QVariant &value)
    {
        e.handOver.append({Target::DataModule, s(name), value});
        return *this;
    }
    // The value is kept as a string, so setWindow("BillClass", "3") hands over the text "3" and
    // not the number 3; setState() takes a QVariant and keeps the type it is given.
    Row &setWindow(const char *name, const char *value)
    {
        e.handOver.append({Target::Window, s(name), s(value)});
        return *this;
    }
    // Shorthand for one or two window properties. codeTable("InvTypes", "DInvTypes") appends
    // CodeTable and then CodeSource, while codeTable("Hales") appends CodeTable alone and leaves
    // CodeSource unmentioned.
    Row &codeTable(const char *table, const char *source = nullptr)
    {
        setWindow("CodeTable", table);
        if (source)
            setWindow("CodeSource", source);
        return *this;
    }
    // Each call appends one more check, so a row can have several, kept in the order written. The
    // last member, the question, is left empty, which marks this as a check on a dataset and not
    // on the company file.
    Row &check(const char *table, const char *emptyMessage = "", bool keepOpen = false)
    {
        e.checks.append({s(table), s(emptyMessage), keepOpen, {}});
        return *this;
    }
    // Asks the company file `question` (a SELECT giving a row when there is something to work
    // on); no row: `emptyMessage` and nothing else happens.
    Row &checkFile(const char *question, const char *emptyMessage)
    {
        // The members are given by position: table, message, keepOpen, question. The table stays
        // empty because no dataset is opened for this kind of check, and so keepOpen has nothing
        // to act on.
        e.checks.append({{}, s(emptyMessage), false, s(question)});
        return *this;
    }
    // Makes one setting per control name. Like the other control setters it appends, so show(),
    // hide() and title() can be mixed on one row and are stored in the order called.
    Row &show(std::initializer_list<const char *> controls)
    {
        for (const char *control : controls)
            e.controls.append({s(control), Change::Show, {}, 0});
        return *this;
    }
    Row &hide(std::initializer_list<const char *> controls)
    {
        for (const char *control : controls)
            e.controls.append({s(control), Change::Hide, {}, 0});
        return *this;
    }
    // Visibility isn't known when the table is built, since it depends on the company, so the row
    // records the condition and not a plain Show or Hide.
    Row &showWithSubStores(const char *control)
    {
        e.controls.append({s(control), Change::ShowWithSubStores, {}, 0});
        return *this;
    }
    Row &title(const char *control, const char *text)
    {
        e.controls.append({s(control), Change::SetTitle, s(text), 0});
        return *this;
    }
    Row &activatePage(const char *page)
    {
        e.controls.append({s(page), Change::ActivatePage, {}, 0});
        return *this;
    }
    // The page number goes in the setting's index and the text stays empty. Counting starts at 0,
    // and the number is a position, so reordering the window's pages calls for new numbers here;
    // activatePage() goes by the page's name instead.
    Row &page(int index, const char *pageControl = "PageControl1")
    {
        e.controls.append({s(pageControl), Change::PageIndex, {}, index});
        return *this;
    }
    // Sets the action as well as the position, so no opens() or runs() belongs on the same row.
    Row &popup(int x, int y)
    {
        e.action = MenuEntry::Action::ShowPopup;
        e.popupAt = QPoint(x, y);
        return *this;
    }
    Row &firstEntry(const char *control)
    {
        e.controls.append({s(control), Change::FirstEntry, {}, 0});
        return *this;
    }
};

// Adds the rows and supplies the parent of each. The caller must open a menu before adding its
// items, and must call endSubmenu() before adding items that belong to the menu itself again.
class TableBuilder
{
public:
    // Sets both names, so items that follow go straight into this menu and a submenu still open
    // from the previous menu is left without a call to endSubmenu(). The row itself has an empty
    // parent.
    Row menu(const char *name, const char *caption)
    {
        m_parent = s(name);
        m_menu = m_parent;
        return add(MenuEntry::Kind::Menu, name, caption, QString());
    }
    Row submenu(const char *name, const char *caption)
    {
        // The parent is m_menu and not m_parent, so a submenu opened while another is open becomes
        // its sibling, not its child. Submenus can't be nested below one level with this builder.
        Row row = add(MenuEntry::Kind::Submenu, name, caption, m_menu);
        // Changed only after the row is added; from here on item() files its rows under the
        // submenu.
        m_parent = s(name);
        return row;
    }
    // Back from a submenu to the items of its menu.
    void endSubmenu() { m_parent = m_menu; }
    // Takes its parent from the last menu(), submenu() or endSubmenu() call, so moving an item
    // line to another place in buildTable() can also move it to another menu.
    Row item(const char *name, const char *caption)
    {
        return add(MenuEntry::Kind::Item, name, caption, m_parent);
    }
    // The text goes into the caption field, which for a button is its hint. The parent is empty,
    // and the menu being filled is left unchanged.
    Row button(const char *name, const char *hint)
    {
        return add(MenuEntry::Kind::Button, name, hint, QString());
    }
    // The parent is the fixed name "PopupMenu1", whatever menu was filled last.
    Row popupItem(const char *name, const char *caption)
    {
        return add(MenuEntry::Kind::PopupItem, name, caption, s("PopupMenu1"));
    }

    // Copies the rows into a list and leaves the builder as it was. Any Row still held afterwards
    // would change the builder's row and not the list, so this belongs at the very end.
    QList<MenuEntry> take() const { return QList<MenuEntry>(m_rows.begin(), m_rows.end()); }

private:
    // Appends an entry with the defaults of MenuEntry, such as visible, no action and no type or
    // side, so a row in buildTable() states only what differs from them.
    Row add(MenuEntry::Kind kind, const char *name, const char *caption, const QString &parent)
    {
        MenuEntry &entry = m_rows.emplace_back();
        entry.kind = kind;
        entry.name = s(name);
        entry.caption = s(caption);
        entry.parent = parent;
        // The reference stays valid when more rows are added, because adding at the end of a deque
        // doesn't move the elements already there; a vector or QList could move them when it
        // grows.
        return Row{entry};
    }

    std::deque<MenuEntry> m_rows;   // stable addresses while rows are filled
    // The top-level menu being filled; endSubmenu() returns to it.
    QString m_menu;
    // The parent given to the next item: equal to m_menu, or the name of the open submenu.
    QString m_parent;
};

// Lists every entry in its display order. The order of the scalar setters within a chain doesn't
// matter, but the order of the lines does, since it fixes both position and parent.
QList<MenuEntry> buildTable()
{
    using Requirement = MenuEntry::Requirement;
    TableBuilder t;

    // In menu captions the & marks the letter after it as the keyboard mnemonic and isn't shown
    // itself.
    t.menu("BillsMenu", "ال&فواتير");
    // Several entries can share a type and side and differ in the window alone: this one and the
    // next three all write 1 and 1, and so does the report "N57". If that pair is changed, it has
    // to be changed on all of them.
    t.item("N8", " تسجيل فواتير المبيعات").type(1, 1).opens("Tbillform");
    t.item("N230", "تسجيل نقطة مبيعات").type(1, 1).opens("TSaleBilF").caption();
    t.item("N229", "تسجيل مبيعات مطعم").type(1, 1).opens("TRestSaleBilF").caption();
    t.item("N242", "تسجيل مبيعات محروقات").type(1, 1).opens("TPetrSaleBilF").caption();
    t.item("N57", "تقرير فواتير المبيعات").type(1, 1).opens("Tbilist").tag(0);
    t.item("N9", "تسجيل فواتير المشتريات").type(3, 2).opens("Tbillform");
    t.item("N308", "تسجيل نقطة مشتريات").type(3, 2).opens("TSaleBilF").caption();
    t.item("N73", "تقرير فواتير المشتريات").type(3, 2).opens("Tbilist").tag(0);
    t.item("N10", "تسجيل مردودات المبيعات").type(2, 1).opens("Tbillform");
    t.item("N309", "تسجيل نقطة م. مبيعات").type(2, 1).opens("TSaleBilF").caption();
    t.item("N80", "تقرير مردودات المبيعات").type(2, 1).opens("Tbilist").tag(0);
    t.item("N11", "تسجيل مردودات المشتريات").type(4, 2).opens("Tbillform");
    t.item("N310", "تسجيل نقطة م. المشتريات").type(4, 2).opens("TSaleBilF").caption();
    t.item("N82", "تقرير مردودات المشتريات").type(4, 2).opens("Tbilist").tag(0);
    t.item("N12", "تسجيل فواتير المصروفات").type(50, 2).opens("TExpBillFrm");
    // No side is given here, so docSide stays NotWritten, whereas the entry row above it writes
    // type 50 with side 2.
    t.item("N78", "تقرير فواتير المصروفات").type(50).opens("Tbilist").tag(0);
    t.item("N116", " تسجيل مبيعات الأصول").type(11, 1).opens("Tbillform");
    t.item("N117", "تقرير مبيعات الأصول").type(11, 1).opens("Tbilist").tag(0);
    t.item("N122", " تسجيل مشتريات الأصول").type(13, 2).opens("Tbillform");
    t.item("N123", "تقرير مشتريات الأصول").type(13, 2).opens("Tbilist").tag(0);
    t.item("N128", "تسجيل البيان الجمركي").type(130, 2).opens("TBayanF");
    t.item("N130", "تقرير البيانات الجمركية").type(130, 1).opens("Tbilist").tag(0);
    // Row has no setter for closing the menu, so the action is written through its reference
    // directly.
    t.item("EXIT2", "القائمة الرئيسية").e.action = MenuEntry::Action::CloseMenu;

    t.menu("DispatchesMenu", "الا&رساليات");
    t.item("N14", "تسجيل ارساليات مبيعات").type(20, 1).opens("TIrsFrm");
    t.item("N53", "تقرير ارساليات مبيعات").type(20, 1).opens("TIrsListf").caption().tag(0);
    t.item("N15", "تسجيل ارساليات مشتريات").type(21, 2).opens("TIrsFrm");
    t.item("N55", "تقرير ارساليات مشتريات").type(21, 2).opens("TIrsListf").caption().tag(0);
    t.item("N169", "تسجيل ارساليات مردودات مبيعات").type(22, 1).opens("TIrsFrm");
    t.item("N170", "تقرير ارساليات مردودات مبيعات").type(22, 2).opens("TIrsListf").caption().tag(0);
    t.item("N172", "تسجيل ارساليات مردودات مشتريات").type(23, 1).opens("TIrsFrm");
    t.item("N173", "تقرير ارساليات مردودات مشتريات").type(23, 1).opens("TIrsListf").caption()
        .tag(0);
    t.item("N16", "تسجيل ارساليات التوزيع").type(32, 1).opens("TIrsFrm");
    t.item("N56", "تقرير ارساليات التوزيع").type(32, 1).opens("TIrsListf").caption().tag(0);
    t.item("N17", "تسجيل إرسالية داخلية صادرة").type(30, 1).opens("TIrsFrm").modeless();
    t.item("N18", "تقرير إرساليات داخلية صادرة").type(30, 1).opens("TIrsListf").caption().tag(0);
    t.item("N104", "تسجيل إرسالية داخلية واردة").type(31, 2).opens("TIrsFrm").modeless();
    t.item("N105", "تقرير إرساليات داخلية واردة").type(31, 2).opens("TIrsListf").caption().tag(0);

    t.menu("OrdersMenu", "ال&طلبيات");
    t.item("N30", "تسجيل طلبيات العملاء").type(60, 1).opens("TIrsFrm");
    t.item("N44", "تقرير طلبيات العملاء").type(60, 1).opens("TIrsListf").caption().tag(0);
    t.item("N232", "تسجيل طلبية مطعم").type(20, 1).opens("TRestSaleBilF").caption();
    // Opens the same window with the same type, side and tag as "N53". The handed-over BillClass
    // of "3" and the caption are what set the two apart, so dropping the setWindow() call would
    // make them the same list.
    t.item("N234", "تقرير طلبيات مطعم").type(20, 1).opens("TIrsListf").caption().tag(0)
        .setWindow("BillClass", "3");
    t.item("N49", "تسجيل طلبيات من الموردين").type(61, 1).opens("TIrsFrm");
    t.item("N50", "تقرير طلبيات من الموردين").type(61, 1).opens("TIrsListf").caption().tag(0);
    t.item("N161", "تسجيل عروض الأسعار صادرة").type(62, 1).opens("TIrsFrm").modeless();
    t.item("N162", "تقرير عروض الأسعار صادرة").type(62, 1).opens("TIrsListf").modeless()
        .caption().tag(0);
    t.item("N267", "تسجيل عروض الأسعار واردة").type(63, 1).opens("TIrsFrm").modeless();
    t.item("N268", "تقرير عروض الأسعار واردة").type(63, 1).opens("TIrsListf").modeless()
        .caption().tag(0);

    t.menu("VouchersMenu", "ال&سندات");
    t.item("N19", "تسجيل سندات القبض").type(57, 1).opens("TSndfrm").tag(0);
    t.item("N100", "تقرير سندات القبض").type(57, 1).opens("Tbilist").tag(0);
    t.item("N20", "تسجيل سندات الصرف").type(58, 1).opens("TSndfrm").tag(0);
    t.item("N102", "تقرير سندات الصرف").type(58, 1).opens("Tbilist").tag(0);
    t.item("N126", "تسجيل سندات صرف مواد لحسابات").type(59, 1).opens("TSarfItemsF");
    t.item("N175", "مراجعة سندات صرف مواد لحسابات").type(59, 1).opens("Tbilist").tag(0);
    t.item("N296", "تسجيل سندات قبض كمبيالات").type(65, 1).opens("TSndfrm").tag(0);
    t.item("N297", "تقرير سندات قبض كمبيالات").type(65, 1).opens("Tbilist").tag(0);
    t.item("N299", "تسجيل سندات صرف كمبيالات").type(66, 1).opens("TSndfrm").tag(0);
    t.item("N300", "تقرير سندات صرف كمبيالات").type(66, 1).opens("Tbilist").tag(0);
    t.item("N288", "تسجيل أقساط واردة").type(67, 1).opens("TKistSandF").tag(0);
    t.item("N289", "تقرير أقساط واردة").type(67, 1).opens("Tbilist").tag(0);
    t.item("N291", "تسجيل أقساط صادرة").type(68, 1).opens("TKistSandF").tag(0);
    t.item("N292", "تقرير أقساط صادرة").type(68, 1).opens("Tbilist").tag(0);

    // Every notes entry writes its type once the window exists.
    t.menu("NotesMenu", "الاش&عارات");
    // In this menu the rows that open TIsharF write a side as well, 1 for types 51, 52, 55 and 56
    // and 2 for 53 and 54, while the Tbilist rows write the type alone.
    t.item("N142", "تسجيل إشعارات مدينة صادرة").type(51, 1).typeAfterCreation().opens("TIsharF");
    t.item("N143", "تقرير إشعارات مدينة صادرة").type(51).typeAfterCreation().opens("Tbilist")
        .tag(0);
    t.item("N145", "تسجيل إشعارات دائنة صادرة").type(52, 1).typeAfterCreation().opens("TIsharF");
    t.item("N146", "تقرير إشعارات دائنة صادرة").type(52).typeAfterCreation().opens("Tbilist")
        .tag(0);
    t.item("N150", "تسجيل إشعارات مدينة واردة").type(53, 2).typeAfterCreation().opens("TIsharF");
    t.item("N151", "تقرير إشعارات مدينة واردة").type(53).typeAfterCreation().opens("Tbilist")
        .tag(0);
    t.item("N153", "تسجيل إشعارات دائنة واردة").type(54, 2).typeAfterCreation().opens("TIsharF");
    t.item("N154", "تقرير إشعارات دائنة واردة").type(54).typeAfterCreation().opens("Tbilist")
        .tag(0);
    t.item("N256", "تسجيل سند خصم مسموح به").type(55, 1).typeAfterCreation().opens("TIsharF");
    t.item("N257", "تقرير سند خصم مسموح به").type(55).typeAfterCreation().opens("Tbilist").tag(0);
    t.item("N259", "تسجيل سند خصم مكتسب").type(56, 1).typeAfterCreation().opens("TIsharF");
    t.item("N260", "تقرير سند خصم مكتسب").type(56).typeAfterCreation().opens("Tbilist").tag(0);

    t.menu("AccountingMenu", "ال&محاسبة");
    // The data module's AcSearchClassif is handed over as the integer 0, which is a value to write
    // and not a sign that there is none.
    t.item("N25", "تسجيل الحسابات").type(240).opens("TAcmastForm")
        .setState("AcSearchClassif", 0).tag(0);
    t.item("N271", "تقرير الحسابات العام").type(240).opens("TAcmastlist").tag(0).caption();
    // This row and the next open the same window with the same type as "N271"; the tags 0, 21 and
    // 22 tell the three apart.
    t.item("N93", "تقرير الحسابات الرئيسية").hidden().type(240).opens("TAcmastlist").tag(21)
        .caption();
    t.item("N110", "تقرير حسابات المجموعات").hidden().type(240).opens("TAcmastlist").tag(22)
        .caption();
    t.item("N26", " تسجيل القيود اليدوية").opens("TAcKaedF").tag(0);
    t.item("N27", "تقرير القيود العام").opens("TAcKaedListF").tag(0).caption();
    t.item("N181", "تسجيل القيود المتعددة").type(249).typeAfterCreation().opens("TAcBankKaedF")
        .tag(0);
    t.item("N226", "تقرير القيود المتعددة").opens("TAcKaedListF").tag(2).caption();
    // The items from here to endSubmenu() get "N37" as their parent. Many share a window, so the
    // tag is what picks the report: TInvSumF alone appears here with tags 3 to 7 and 11 to 13.
    t.submenu("N37", "التقارير المحاسبية");
    t.item("N98", "الارصدة الافتتاحية").opens("TAcBegBalF");
    t.item("N99", "أرصدة الحسابات").opens("TAcFinBalF").tag(1).caption();
    t.item("N228", "أرصدة الحسابات والإعتمادات").opens("TAcFinBalF").tag(2).caption();
    // The window caption is written out in full and not through {item}, so a change to the entry's
    // caption here or on "N506" has to be made in both strings.
    t.item("N505", "المركز المالي لمشروع حسب يتبع حساب").opens("TAcFinBalF").tag(3)
        .title("GroupBox2", "رقم ح/المشروع").caption(" المركز المالي لمشروع حسب يتبع حساب");
    t.item("N506", "المركز المالي لمشروع حسب يتبع مشروع").opens("TAcFinBalF").tag(32)
        .title("GroupBox2", "رقم ح/المشروع").caption("المركز المالي لمشروع حسب يتبع مشروع");
    t.item("N507", "مستندات مشروع اجمالي").opens("TInvSumF").tag(11).caption();
    t.item("N508", "مستندات مشروع تفصيلي").opens("TInvSumF").tag(12).caption();
    t.item("N118", "تقرير الاعتمادات المالية").opens("TAcFinBalF").tag(4).caption();
    t.item("N85", "تقرير الارصدة والمجاميع");
    t.item("N133", "تقرير نهاية الإشتراكات").opens("TInvSumF").tag(13).caption();
    t.item("N86", "مبيعات/مشتريات مجموعة لفترة").opens("TInvSumF").tag(3).caption();
    t.item("N87", "مبيعات/مشتريات مجموعة لفترة ودفعاتها").opens("TInvSumF").tag(4).caption();
    t.item("N183", "آخر مبيعات/مشتريات مجموعة").opens("TInvSumF").tag(5).caption();
    t.item("N184", "آخر مبيعات/مشتريات مجموعة ودفعاتها").opens("TInvSumF").tag(6).caption();
    t.item("N240", "تقرير الأعضاء للمطاعم").opens("TInvSumF").tag(7).caption();
    t.endSubmenu();
    t.item("N106", "الاستاذ / كشف حساب").opens("TRAcLedger").tag(0);
    t.item("N107", "تقرير اليومية").opens("TRAcDaly").tag(0);
    // Has the same window and tag as "N99", so only the caption differs; a change to what tag 1
    // does in TAcFinBalF touches both entries.
    t.item("N108", "ميزان المراجعة").opens("TAcFinBalF").tag(1).caption();
    t.item("N64", "كشف حساب مجموعة").opens("TRAcLedger").tag(3);
    t.item("N280", "كشف ح/ مجموعة إجمالي").opens("TRAcLedger").tag(4);
    t.item("N38", "الحسابات الختامية").opens("TAcFinalF").tag(2).caption();

    t.menu("StoresMenu", "الم&خازن");
    t.item("N28", "تسجيل الاصناف").type(40).opens("TInMstform").tag(0);
    // This row and "N254" open one window on two different pages, and tag and page go together:
    // tag 0 with TabSheet1, tag 1 with TabSheet2. Both hand over InSearchTypeAll as 9.
    t.item("N62", "تقرير الاصناف العام").type(40).opens("TInMastL").tag(0)
        .setState("InSearchTypeAll", 9).caption().activatePage("TabSheet1");
    t.item("N254", "تقرير الأصناف الرئيسية").type(40).opens("TInMastL").caption()
        .activatePage("TabSheet2").tag(1).setState("InSearchTypeAll", 9);
    t.submenu("N29", "تسجيل حركات اصناف");
    t.item("N136", "تسجيل حركات اصناف واردة").type(41).opens("TInvtranKdF");
    t.item("N113", "تقرير حركات اصناف واردة").type(41, 1).opens("TIrsListf").caption();
    t.item("N137", "تسجيل حركات اصناف صادرة").type(42).opens("TInvtranKdF");
    t.item("N125", "تقرير حركات اصناف صادرة").type(42, 2).opens("TIrsListf").caption();
    t.endSubmenu();
    t.item("N42", "تقرير حركات الاصناف").opens("TInvTranListF").tag(0).caption();
    t.item("N121", "تقرير حركات صنف محدد").opens("TInvTran").tag(0);
    t.submenu("N43", "تقارير المخزون");
    t.item("N179", "مجموع وارد وصادر ").opens("TInvSumF").tag(1)
        .showWithSubStores("GroupBox13").caption();
    t.item("N180", "مجموع الحسابات والأصناف").opens("TInvSumF").tag(2).caption();
    t.item("N312", "مجموع مبيعات المحروقات للحسابات والأصناف").opens("TInvSumF").tag(14)
        .caption();
    t.item("N243", "تاريخ الصلاحية للأصناف").opens("TInvSumF").tag(8).caption();
    t.item("N265", "أصناف رصيدها سالب خلال المدة").opens("TInvSumF").tag(10).caption();
    t.item("N247", "تقرير بونص إجمالي").opens("TInvSumF").tag(9).caption();
    t.item("N248", "تقرير بونص تفصيلي").opens("TInvTranListF").tag(1).caption();
    // Shares its window with "N178" at the end of this menu: page 1 and tag 1 here, page 0 and tag
    // 0 there. The page and the tag are separate settings and have to be kept in step by hand.
    t.item("N91", "تقرير خصميات مستحقة للعملاء").opens("TSalePriceF").page(1).tag(1).caption();
    // Four entries share this window and are told apart by the tags 0, 3, 1 and 2, in row order.
    // Each also adapts the form by control name, so renaming a control in the window means
    // changing the names here; the compiler can't notice a mismatch.
    t.item("N174", "توزيع المبيعات على العملاء حسب مبالغ المبيعات").opens("TSalesDbtsAnF")
        .tag(0).hide({"Edit9", "Edit10", "Button4", "Button5"}).caption();
    t.item("N90", "توزيع المبيعات على العملاء حسب كميات المبيعات").opens("TSalesDbtsAnF")
        .tag(3).title("GroupBox3", "مجموع الكميات المباعة")
        .hide({"GroupBox4", "Edit6", "Edit9", "Edit10", "Button4"}).caption();
    t.item("N238", "توزيع المبيعات على العملاء حسب نسبة سابقة").opens("TSalesDbtsAnF")
        .tag(1).hide({"Button3"}).show({"GroupBox7"}).title("GroupBox3", "مجموع كمية الشراء")
        .caption();
    t.item("N249", "إحصائية بيع كميات أصناف على الحسابات").opens("TSalesDbtsAnF").tag(2)
        .hide({"Button3", "Button4", "GroupBox3", "GroupBox4", "Label1", "Edit2", "Edit8",
               "CheckBox1"})
        .title("GroupBox5", "نوع المستند").show({"Button5"}).caption();
    t.endSubmenu();
    t.item("N124", "تقرير جرد المخزون العام").opens("TAcFinalF").tag(0).caption();
    t.item("N176", "تقرير جرد المخزون لمخزن فرعي").opens("TAcFinalF").tag(1).caption();
    // With keepOpen true, finmast stays open for the window that follows once the check has
    // passed. The two rows below leave the argument out, so their tables are closed again.
    t.item("N45", "تسجيل معادلات التصنيع").type(199).opens("TMakerMastF")
        .check("finmast", "خطأ : لا توجد اصناف مسجلة في كرت الصنف", true);
    t.item("N88", "تقرير معادلات التصنيع").type(199).opens("TMakerMListF")
        .check("MakerMast", "خطأ: لا توجد معادلات تصنيع مسجلة");
    // Two checks are stored, MakerMast and then facmast, each with its own message, so the user
    // can be told which of the two tables has nothing in it.
    t.item("N83", "تسجيل عمليات التصنيع").type(200, 1).opens("TMakerOperF")
        .check("MakerMast", "خطأ: لا توجد معادلات تصنيع مسجلة")
        .check("facmast", "خطأ: لا توجد حسابات مفتوحة").tag(0);
    // Rows in MakerDetail alone don't satisfy this check: one must match a MakerMast row on both
    // MK_SANF and MK_TYPE. LIMIT 1 is enough because only the existence of a row counts. The
    // pieces of the literal are joined without a separator, so the space at the end of each piece
    // is needed to keep the SQL words apart.
    t.item("N84", "تقرير عمليات التصنيع").type(200).opens("TMakerOpListF")
        .checkFile("SELECT 1 FROM MakerDetail INNER JOIN MakerMast "
                   "ON MakerMast.MK_SANF = MakerDetail.MK_SANF "
                   "AND MakerMast.MK_TYPE = MakerDetail.MK_TYPE LIMIT 1",
                   "خطأ : لا توجد عمليات تصنيع مسجلة")
        .tag(0)
        .hide({"GroupBox5", "GroupBox9"}).caption("{item} [ {company} ]");
    t.item("N305", "تسجيل عمليات الفرز").type(203, 1).opens("TMakerOperF").tag(0);
    t.item("N307", "تقرير عمليات الفرز").type(203).typeAfterCreation().opens("TMakerOpListF")
        .tag(0).hide({"GroupBox5", "GroupBox9"}).caption("{item} [ {company} ]");
    // This row and "N283" use the window of "N84" with tags 1 and 2 in place of 0. "N84" hides
    // GroupBox5 and GroupBox9; here both are shown, and "N283" shows only GroupBox9 of the two.
    t.item("N92", "تقرير التصنيع للمبيعات").type(200).opens("TMakerOpListF").check("MakerDetail")
        .tag(1).caption("{item} [ {company} ]").hide({"GroupBox1", "GroupBox2", "GroupBox7"})
        .show({"GroupBox5", "GroupBox9"});
    t.item("N283", "تقرير التصنيع للمواد الخام").type(200).opens("TMakerOpListF")
        .check("MakerDetail").tag(2).caption("{item} [ {company} ]")
        .hide({"GroupBox1", "GroupBox2", "GroupBox7", "GroupBox5"}).show({"GroupBox9"});
    t.item("N178", "اسعار بيع الأصناف للعملاء").opens("TSalePriceF").page(0).tag(0).caption();

    t.menu("ChequesMenu", "ال&شيكات");
    // The types in this menu are those of the vouchers menu: 57 and 58 here, 65 to 68 further
    // down. The window TCheckListf is what makes the entry a cheque list, so a voucher type
    // renumbered there must be renumbered here too.
    t.item("N48", "تقرير الشيكات الواردة  ").type(57).opens("TCheckListf").caption();
    t.item("N52", "تقرير الشيكات الصادرة").type(58).opens("TCheckListf").caption();
    t.item("N69", "تسجيل ايداع شيكات").type(111, 2).opens("TChk2BankF").tag(0);
    t.item("N282", "تقرير ايداع شيكات").type(111, 1).opens("Tbilist").tag(0);
    t.item("N59", "تقرير رصيد البنك المتوقع").opens("TBankExpBalF");
    t.item("N303", "تقرير  كمبيالات مقبوضة (واردة)").type(65, 1).opens("TCheckListf").caption();
    t.item("N304", "تقرير  كمبيالات مصروفة (صادرة)").type(66, 1).opens("TCheckListf").caption();
    t.item("N293", "تقرير الأقساط الواردة  ").type(67, 1).opens("TCheckListf").caption();
    t.item("N294", "تقرير الأقساط الصادرة").type(68, 1).opens("TCheckListf").caption();

    t.menu("VatMenu", "&ضريبة مضافة");
    t.item("N60", "إعداد التقرير الشهري").opens("TVatF");
    t.item("N66", "التقرير السنوي").opens("TVatYearF");
    // This row and the next open the same window and write no caption or tag, so the type alone, 3
    // or 50, tells the window which of the two it was opened for.
    t.item("N164", "مشتريات سنة سابقة").type(3).opens("TOldPurcExpF");
    t.item("N165", "مصروفات سنة سابقة").type(50).opens("TOldPurcExpF");
    // The four rows here cover types 1 to 4 of the bills menu. Types 1 and 2 come with side 1,
    // while 3 and 4 leave the side unwritten.
    t.item("N94", "قيود فواتير المبيعات").type(1, 1).opens("TVatKaedF");
    t.item("N95", "قيود فواتير المشتريات").type(3).opens("TVatKaedF");
    t.item("N96", "قيود مردودات المبيعات").type(2, 1).opens("TVatKaedF");
    t.item("N97", "قيود مردودات المشتريات").type(4).opens("TVatKaedF");

    t.menu("StatisticsMenu", "&تقارير احصائية");
    t.item("N79", "تحليل المبيعات والمشتريات").opens("TSalesPurchF");
    t.item("N112", "إحصائيات الأصناف").opens("TSanfAnalysisF");
    // TStatisticsF is used with tags 5 to 7 here, without a type. The distribution entries below
    // use tags 1 to 4 of the same window and always give a type.
    t.item("N157", "إحصائية صنف شهرية").opens("TStatisticsF").tag(5).caption();
    t.item("N140", "إحصائية الحسابات").opens("TStatisticsF").tag(6).caption();
    t.item("N156", "إحصائية حساب شهرية").opens("TStatisticsF").tag(7).caption();
    t.item("N135", "توزيع المقبوضات والمدفوعات شهري 1").opens("TInOutAnF");
    t.item("N210", "توزيع المقبوضات والمدفوعات شهري 2").opens("TInOutAnF2");
    // The distribution items write their Tag, then their type (not the side).
    const auto distribution = [&t](const char *name, const char *caption, int type, int tag) {
        // Goes through item(), so the entry lands in whichever submenu was opened last before the
        // call. The side is left out of type() and thus stays NotWritten.
        t.item(name, caption).opens("TStatisticsF").tag(tag).type(type).typeAfterCreation()
            .caption();
    };
    // Six submenus follow one another without endSubmenu() between them. Each is filed under
    // StatisticsMenu because submenu() uses the menu as parent: "N188" belongs to "N187", "N208"
    // to "N199", and both submenus to the menu.
    t.submenu("N187", "توزيع الفواتير على الحسابات");
    distribution("N188", "احصائية فواتير المبيعات", 1, 1);
    distribution("N189", "احصائية فواتير المشتريات", 3, 1);
    distribution("N190", "احصائية مردودات المبيعات", 2, 1);
    distribution("N191", "احصائية مردودات المشتريات", 4, 1);
    distribution("N193", "احصائية فواتير المصروفات", 50, 1);
    distribution("N195", "احصائية مبيعات الأصول", 11, 1);
    distribution("N196", "احصائية مشتريات الأصول", 13, 1);
    distribution("N198", "احصائية البيان الجمركي", 130, 1);
    t.submenu("N199", "توزيع الارساليات على الحسابات");
    distribution("N208", "إحصائية ارساليات مبيعات", 20, 2);
    distribution("N209", "إحصائية ارساليات مشتريات", 21, 2);
    distribution("N212", "إحصائية ارساليات التوزيع", 32, 2);
    distribution("N213", "إحصائية ارساليات داخلية صادرة", 30, 2);
    distribution("N214", "إحصائية ارساليات داخلية واردة", 31, 2);
    t.submenu("N200", "توزيع الطلبيات على الحسابات");
    distribution("N215", "إحصائية طلبيات العملاء", 60, 2);
    distribution("N216", "إحصائية طلبيات الموردين", 61, 2);
    distribution("N217", "إحصائية عروض الأسعار", 62, 2);
    t.submenu("N201", "توزيع السندات على الحسابات");
    distribution("N218", "إحصائية سندات القبض", 57, 3);
    distribution("N219", "إحصائية سندات الصرف", 58, 3);
    // The tag doesn't follow from the submenu: types 47 and 48 take tag 2, while 57 and 58 just
    // above take 3.
    distribution("N221", "إحصائية سندات تحصيل شيكات", 47, 2);
    distribution("N222", "إحصائية سندات دفع شيكات", 48, 2);
    t.submenu("N202", "توزيع الاشعارات على الحسابات");
    distribution("N203", "إحصائية إشعارات مدينة صادرة", 51, 1);
    distribution("N204", "إحصائية إشعارات دائنة صادرة", 52, 1);
    distribution("N206", "إحصائية إشعارات مدينة واردة", 53, 1);
    distribution("N207", "إحصائية إشعارات دائنة واردة", 54, 1);
    t.submenu("N223", "توزيع الشيكات على الحسابات");
    // The same types 57 and 58 as "N218" and "N219", but with tag 4 in place of 3; the tag is all
    // that separates these statistics from those of the vouchers besides the caption.
    distribution("N224", "إحصائية الشيكات الواردة ", 57, 4);
    distribution("N225", "إحصائية الشيكات الصادرة", 58, 4);
    t.endSubmenu();

    t.menu("ConstantsMenu", "ال&ثوابت");
    t.item("N13", "أنواع العملات").type(253).opens("TCurrencyTpF");
    t.item("N149", "أسـعار العمـلات").type(254).opens("TCurpricef");
    // One window, TINVBRNCH, edits all the simple code lists, and codeTable() names the list for
    // it. Across this menu and its submenu the tags 0 to 13 are each used once, so a further list
    // needs a tag of its own.
    t.item("N21", "المخازن الفرعية").type(45).opens("TINVBRNCH").caption().tag(0)
        .codeTable("INVENTORY");
    t.item("N245", "أنواع الأصناف").type(220).opens("TINVBRNCH").tag(5)
        .codeTable("InvTypes", "DInvTypes").caption();
    t.item("N253", "أنواع الوحدات للأصناف").type(225).opens("TINVBRNCH").tag(6)
        .codeTable("UnitsTypes", "DUnitsTypes").caption();
    t.item("N269", "تصنيفات الحسابات").type(226).opens("TINVBRNCH").tag(7)
        .codeTable("Classif", "DClassif").caption();
    // Type 227 is shared by six lists, from here down to "N275", so it can't identify one of them;
    // the tag and CodeTable do that.
    t.item("N286", "المشاريع").type(227).opens("TINVBRNCH").tag(13)
        .codeTable("Projects", "DProjects").caption();
    t.item("N278", "التوزيع الجغرافي").type(227).opens("TINVBRNCH").tag(8)
        .codeTable("AcLocation").caption();
    t.item("N148", "عدد الأسرة").type(227).opens("TINVBRNCH").tag(9)
        .codeTable("AcFamily", "DAcFamily").caption();
    t.item("N270", "مستوى الدخل").type(227).opens("TINVBRNCH").tag(10)
        .codeTable("AcIncome", "DAcIncome").caption();
    t.item("N274", "المستوى الوظيفي").type(227).opens("TINVBRNCH").tag(11)
        .codeTable("AcJob", "DAcJob").caption();
    t.item("N275", "الفئات التجارية").type(227).opens("TINVBRNCH").tag(12)
        .codeTable("AcFeah", "DAcFeah").caption();
    t.submenu("N273", "مطاعم");
    t.item("N237", "الجرسونات").type(211).opens("TINVBRNCH").tag(4)
        .codeTable("Nadel", "DNadel").caption();
    t.item("N235", "بطاقات الإئتمان").type(210).opens("TINVBRNCH").tag(2)
        .codeTable("CreditCard", "DCreditCard").caption();
    t.item("N231", "الصالات والطاولات").type(201).opens("TINVBRNCH").tag(1)
        .codeTable("Hales").caption();
    t.item("N236", "محطات العمل").type(202).opens("TINVBRNCH").tag(3)
        .codeTable("Kitchens").caption();
    t.endSubmenu();

    // The maintenance tools: one window, a page per item.
    t.menu("ToolsMenu", "أ&دوات");
    // The number passed to page() is the tab's position, 0 to 5 for the rows here, so inserting a
    // page in TOperations shifts the ones after it. The last row goes by the name TabSheet7 and
    // isn't affected by such a shift.
    t.item("N167", "تعديل رقم حساب").opens("TOperations").caption().page(0);
    t.item("N168", "تعديل رقم صنف").opens("TOperations").caption().page(1);
    t.item("N251", "صيانة قيود المستندات المالية").hidden().opens("TOperations").caption()
        .page(2);
    // Besides choosing its page, this entry sets ComboBox1 to its first entry, so the list has a
    // selection from the start.
    t.item("N261", "إعادة ترقيم المستندات").hidden().opens("TOperations").caption().page(3)
        .firstEntry("ComboBox1");
    t.item("N263", "إعادة ترقيم القيود المحاسبية").opens("TOperations").caption().page(4);
    t.item("N277", "إعادة ضبط عمليات التصنيع التقائي").opens("TOperations").caption().page(5);
    t.item("N311", "إعادة ضبط الإرساليات الداخلية").opens("TOperations").caption()
        .activatePage("TabSheet7");

    // The strip of speed buttons, from its right edge.
    t.button("SpeedButton1", "البحث عن حساب").check("facmast", "", true).opens("Taccsearch")
        .tag(1);
    // finmast is left open after the check, for the search window to work on; the button before it
    // does the same with facmast.
    t.button("SpeedButton2", "البحث عن صنف").key("F5").check("finmast", "", true)
        .opens("TSrchInvf").tag(1);
    // Buttons with runs() hold no window data of their own. They go by the row of the named item,
    // so a change to "N106" reaches this button too, and renaming an item means changing the names
    // used here.
    t.button("SpeedButton3", "كشف حساب").key("F2").runs("N106");
    t.button("SpeedButton11", "تقرير قيود اليومية").key("F3").runs("N107");
    t.button("SpeedButton12", "المركز المالي لمشروع");
    t.button("SpeedButton10", "تقرير ارصدة الحسابات").runs("N99");
    t.button("SpeedButton17", "ميزان المراجعة").runs("N108");
    t.button("SpeedButton15", "جرد المخزون").runs("N124");
    t.button("SpeedButton13", "مراجعة حركة الاصناف").runs("N42");
    t.button("SpeedButton9", "رصيد البنك المتوقع").runs("N59");
    t.button("SpeedButton6", "الحاسبة المكتبية").key("F4").opens("ShowSciCalc");
    // Only an administrator may use this entry. The caption is a text of its own followed by the
    // company's name and doesn't use {item}, so it can differ from the button's hint.
    t.button("SpeedButton7", "تعديل خصائص المجموعة").needs(Requirement::Administrator)
        .opens("TGroupOptnsf").newEachTime().caption("خصائص المجموعة :{company}");
    t.button("SpeedButton8", "الرزنامة السنوية").opens("TWeekCal").newEachTime();
    // Opens the popup menu made of the popupItem() rows below.
    t.button("SpeedButton4", "التقارير").popup(200, 100);
    // Usable only when the payroll requirement is met, which is checked at the moment of use, so
    // the row is present in the table either way.
    t.button("SpeedButton5", "نظام شؤون الموظفين").needs(Requirement::PayrollFlag)
        .opens("TWmain").caption("شؤون الموظفين [ {company} ]");

    t.popupItem("N22", "الألة الحاسبة ").key("F4").opens("ShowSciCalc");
    t.popupItem("N158", "الرزنامة السنوية").opens("TWeekCal").newEachTime();
    // The gate is a button that does something else: "SpeedButton1" opens Taccsearch, while this
    // entry opens TAcmastlist with tag 16. Disabling the button thus blocks this item too.
    t.popupItem("N63", "فهرس الحسابات").gate("SpeedButton1").opens("TAcmastlist").tag(16);
    // Not the same as running "N106", although window and key match those of "SpeedButton3": the
    // tag here is 5 and not 0, so the row has to spell out the window itself. "N24" does likewise
    // for "N107".
    t.popupItem("N23", "تقرير الاستاذ").key("F2").gate("SpeedButton3").opens("TRAcLedger").tag(5);
    t.popupItem("N241", "تقرير الأعضاء للمطاعم").runs("N240");
    t.popupItem("N24", "تقرير اليومية").key("F3").gate("SpeedButton11").opens("TRAcDaly").tag(5);
    // Runs and gates on the same item, so the popup can't be used to get at an item that is
    // disabled in the main menu. The two rows after it follow the same pattern.
    t.popupItem("N67", "فهرس الاصناف ").runs("N62").gate("N62");
    t.popupItem("N185", "مراجعة حركات الأصناف").runs("N42").gate("N42");
    t.popupItem("N40", "مراجعة حركات صنف محدد").key("F11").runs("N121").gate("N121");

    return t.take();
}

} // namespace

// Works on a copy, so the template in the row stays reusable for another company. For the template
// "{item} [ {company} ]", a caption "Report" and a company "Abc" it returns "Report [ Abc ]". An
// empty template gives an empty string, which means that no caption is to be written.
QString MenuEntry::captionFor(const QString &companyName) const
{
    QString text = windowCaption;
    // The item goes in first and the company last, so a company name that happens to contain
    // "{item}" is left as it is. A caption containing "{company}", however, would be filled in by
    // the next step.
    text.replace(QLatin1String("{item}"), caption);
    text.replace(QLatin1String("{company}"), companyName);
    return text;
}

const QList<MenuEntry> &menuEntries()
{
    // Built on the first call, which C++ guarantees happens once even with several threads. The
    // list is const and lives until the program ends, so references and pointers to its entries
    // can be kept.
    static const QList<MenuEntry> table = buildTable();
    return table;
}

// Names are matched exactly, including case. The index is built once, on the first lookup, and the
// returned pointer belongs to the table and must not be deleted.
const MenuEntry *findMenuEntry(const QString &name)
{
    static const QHash<QString, const MenuEntry *> index = [] {
        QHash<QString, const MenuEntry *> byName;
        // The loop variable has to be a reference: its address is stored, and a copy would be gone
        // after each round. Names must be unique across all kinds of entry, since insert()
        // replaces an existing key and a later duplicate would hide the earlier row.
        for (const MenuEntry &entry : menuEntries())
            byName.insert(entry.name, &entry);
        return byName;
    }();
    // value() returns the given default for an unknown name and adds nothing to the index, so
    // callers have to test for nullptr.
    return index.value(name, nullptr);
}

} // namespace Admin
