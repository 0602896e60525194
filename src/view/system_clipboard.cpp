// The system clipboard for the editor model: plain text as Unicode, the private text as its 8-bit bytes
// ending in NUL, so that sections travel between pages and between running instances of the program.
#include "view/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "qt/qt_strings.h"
#include "view/clipboard_format.h"

namespace kavro::view {

SystemClipboard& SystemClipboard::instance()
{
    static SystemClipboard clipboard;
    return clipboard;
}

void SystemClipboard::setContent(const std::string& plainText, const std::string* sectionsText)
{
    auto* data = new QMimeData;
    data->setText(qt::cp1251ToQString(plainText));
    if (sectionsText != nullptr) {
        QByteArray bytes(sectionsText->data(), static_cast<qsizetype>(sectionsText->size()));
        bytes.append('\0');
        data->setData(sectionsClipboardFormat(), bytes);
    }
    QGuiApplication::clipboard()->setMimeData(data);
}

bool SystemClipboard::hasText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

std::string SystemClipboard::getText() const { return qt::qStringToCp1251(QGuiApplication::clipboard()->text()); }

bool SystemClipboard::hasSections() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(sectionsClipboardFormat());
}

std::string SystemClipboard::getSections() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr)
        return {};
    const QByteArray bytes = data->data(sectionsClipboardFormat());
    const qsizetype nul = bytes.indexOf('\0');
    return std::string(bytes.constData(), static_cast<std::size_t>(nul >= 0 ? nul : bytes.size()));
}

} // namespace kavro::view
