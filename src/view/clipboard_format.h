// The private clipboard format that carries section markers beside the plain text.
#pragma once

#include <QString>

namespace kavro::view {

// The name under which the format is known to the program and to the user.
inline constexpr const char* kSectionsClipboardFormatName = "Quintar Syntax Memo Sections";

// The MIME type that stands for the format on the clipboard, built once per process.
const QString& sectionsClipboardFormat();

} // namespace kavro::view
