// The control's font in each of the sixteen style combinations that tokens can ask for.
#include "editor/view/text_fonts.h"

#include <QFontMetrics>
#include <QString>

#include "platform/cp1251.h"

TLXTextFonts::TLXTextFonts() = default;
TLXTextFonts::~TLXTextFonts() = default;

void TLXTextFonts::Assign(const QFont& font, int pixelHeight)
{
    QFont base = font;
    base.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    base.setBold(false);
    base.setItalic(false);
    base.setUnderline(false);
    base.setStrikeOut(false);
    // Text advances character by character, as the width table measures it; kerning pairs would move
    // characters away from the columns the caret and the mouse compute.
    base.setKerning(false);
    // Every resize assigns the font again; the measurements stay as long as the font does.
    if (FAssigned && base == FBase)
        return;
    FBase = base;
    FAssigned = true;
    for (auto& entry : FEntries)
        entry.reset();
}

const TLXTextFonts::TEntry& TLXTextFonts::Entry(TFontStyles style) const
{
    const std::size_t index = style & 0x0Fu;
    std::unique_ptr<TEntry>& slot = FEntries[index];
    if (!slot) {
        slot = std::make_unique<TEntry>();
        QFont f = FBase;
        f.setBold((style & fsBold) != 0);
        f.setItalic((style & fsItalic) != 0);
        f.setUnderline((style & fsUnderline) != 0);
        f.setStrikeOut((style & fsStrikeOut) != 0);
        const QFontMetrics metrics(f);
        slot->Font = f;
        slot->Ascent = metrics.ascent();
        for (int c = 0; c < 256; ++c)
            slot->Advances[static_cast<std::size_t>(c)] =
                metrics.horizontalAdvance(QString(Char(static_cast<unsigned char>(c))));
    }
    return *slot;
}

const std::array<QChar, 256>& TLXTextFonts::CharTable()
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] =
                QChar(static_cast<char16_t>(cp1251::ToUnicode(static_cast<unsigned char>(c))));
        return t;
    }();
    return table;
}
