#pragma once

namespace Platform {
class Dataset;
class Report;
} // namespace Platform

namespace Core {

// Applies the company's report options to a report before it is prepared (the routine the
// preview window offers as TFrmPreview::set_report_optn): the height of the page-header band
// "pageheader1", the footer objects "abot", "ebot" and "bot_shape", and the header objects
// "logo", "ahead" and "ehead" (which are shown and how they sit in their band, by which of the
// logo and the two header texts the company has). Objects a template lacks are skipped.
// `groupOptions` is the company's options row (table GroupOptions); it is opened when closed
// and handed to the report as its dataset "GroupOptions", from which templates print the
// header and footer texts and the logo.
void set_report_optn(Platform::Report &report, Platform::Dataset &groupOptions);

} // namespace Core
