// The private clipboard format that carries section markers beside the plain text.
#include "view/clipboard_format.h"

namespace kavro::view {

const QString& sectionsClipboardFormat()
{
    // A MIME type of the program's own, so that no other application reads the marker text by accident.
    static const QString kFormat = QStringLiteral("application/x-quintar-syntax-memo-sections");
    return kFormat;
}

} // namespace kavro::view
