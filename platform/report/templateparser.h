#pragma once

#include "reporttemplate.h"

#include <QString>

namespace Platform {

// Reads report templates: one text file per report under templates/, named as the report
// (BillPrint, SandPrint, ...), UTF-8, no extension.
//
// The format, line by line ("#" starts a comment line; blank lines are ignored):
//
//   report SandPrint                      the report's name
//   variable NoInWords title titleng      declared variables (names are case-insensitive;
//                                         a declared variable nobody sets prints as nothing)
//   dataset fbills current                a dataset the window hands over: "current" reads
//   dataset Checks all                    only its current row, "all" walks every row
//   script                                a script run once before preparing, up to "end"
//     if [AcTiT] = 0 then CashBox.Visible := False
//   end
//   page Main size=A4 margins=38,38,38,38 direction=rtl
//                                         a page section: size A4, A5, A3, Letter, roll80,
//                                         roll58 or WIDTHxHEIGHT in units; orientation=
//                                         landscape; subreport=yes for a section printed only
//                                         by a sub-report object
//   band pageheader1 type=pageheader height=120
//                                         a band of the section above; types: title,
//                                         pageheader, columnheader, groupheader (condition=
//                                         an expression), masterdata, detaildata,
//                                         detailfooter, groupfooter, masterfooter, summary,
//                                         pagefooter. Data bands name their dataset=. Also
//                                         stretch=yes, newpage=yes, firstpage=no, visible=no
//     text Title left=200 top=10 width=300 height=24 text="[title]" size=14 bold=yes
//     rich ahead left=0 top=0 width=718 height=100 source="[GroupOptions.Ahead]" bandalign=right
//     picture logo left=0 top=0 width=150 height=100 source="[GroupOptions.Logo]"
//     line Rule left=0 top=110 width=718 height=0 linewidth=2
//     shape bot_shape left=0 top=0 width=718 height=60 shape=roundrect
//     subreport Copy2 left=0 top=400 width=718 height=380 section=SecondCopy
//     barcode Code left=10 top=10 width=200 height=60 source="[finmast.M_orgn]" symbology=codabar
//             checkdigit=yes showtext=yes   the bars as filled rectangles, the value under them
//                                           (symbologies: see reportbarcode.h)
//     script                              runs before every printing of this band
//       if [fbills.Bl_type] = 57 then Sign3.Visible := False
//     end
//
// Geometry is in report units of 1/96 inch (an A4 page is 794 x 1123). A statement is its
// keyword, an optional name and attributes written key=value; a value with blanks is quoted
// "..." with \" \\ and \n escapes. Object attributes: left top width height; text= (text
// objects, with [expressions]) or source= (rich text and pictures: an expression giving the
// rich text, the picture bytes or a file name beside the template); font= size= bold= italic=
// underline=; color= fill= framecolor= (#rrggbb or a colour name); align=left|right|center|
// justify; valign=top|center|bottom; direction=auto|rtl|ltr (auto: right to left when the text
// holds Arabic); wrap= stretch= hidezero=; format= (numbers "##,##0.00", dates "dd/mm/yyyy",
// or the company's money by name: localamount, currencyamount, price; see Report::setNamedFormat);
// frame=all|none or a list of left,top,right,bottom; framewidth=; bandalign=none|left|right|
// center|width (or 0 to 4); visible=; linewidth=; shape=rectangle|roundrect|ellipse;
// keepaspect= and center= for pictures; rotation=90 or 270 turns a text on its side (printed
// as a picture). Yes/no values are yes, no, true, false, 1 or 0.
//
// Expressions inside [ ] and in scripts: see reportexpression.h. Names are looked up as a
// variable, then a field of a dataset ("fbills.Bl_num", or a bare field name of the band's
// dataset), then an object's property ("Amount.Visible"); Page#, TotalPages, Line#, Date and
// Time are always there, and in a band's script FreeSpace, the room left on the page above the
// band; the band's script may say "newpage" to start the band on a new page.
class TemplateParser
{
public:
    // Parses a template text. Throws ReportError naming the line of a mistake.
    static ReportTemplate parse(const QString &text, const QString &folder = QString());
    // Reads a template file. Throws ReportError when it cannot be read or parsed.
    static ReportTemplate parseFile(const QString &path);
};

} // namespace Platform
