// The control's font in each of the sixteen style combinations that tokens can ask for.
#include "editor/view/text_fonts.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <bitset>
#include <map>
#include <vector>

#include "platform/cp1251.h"

// What is known of one font's glyphs for the 256 CP1251 characters. The toolkit's text output shapes
// every string it draws, which costs more than drawing its glyphs. In a font without ligatures or
// contextual forms, and with kerning off, shaping gives each character its own glyph at the pen
// position the advances before it add up to; the table keeps those glyphs and advances. It trusts them
// only for characters and neighbouring pairs that it has seen shaped exactly so, and a font whose
// shaping ever differs is never drawn from the table again.
class TLXTextFonts::TGlyphTable {
public:
    explicit TGlyphTable(const QFont& font) : FFont(font), FRaw(QRawFont::fromFont(font))
    {
        FUsable = FRaw.isValid();
        if (!FUsable)
            return;
        QString all;
        for (int c = 0; c < 256; ++c)
            all += Char(static_cast<unsigned char>(c));
        const QList<quint32> glyphs = FRaw.glyphIndexesForString(all);
        if (glyphs.size() != 256) {
            FUsable = false;
            return;
        }
        const QList<QPointF> advances = FRaw.advancesForGlyphIndexes(glyphs);
        for (std::size_t c = 0; c < 256; ++c) {
            FGlyphs[c] = glyphs[static_cast<qsizetype>(c)];
            FAdvances[c] = advances[static_cast<qsizetype>(c)].x();
            // Control characters and characters the font lacks (drawn from another font) are always
            // shaped.
            FPresent[c] = c >= 32 && c != 127 && FGlyphs[c] != 0;
        }
    }

    const QRawFont& Raw() const { return FRaw; }
    quint32 Glyph(unsigned char c) const { return FGlyphs[c]; }
    qreal Advance(unsigned char c) const { return FAdvances[c]; }

    bool Knows(std::string_view text) const
    {
        if (!FUsable || text.empty())
            return false;
        auto previous = static_cast<unsigned char>(text[0]);
        if (!FSeen[previous])
            return false;
        for (std::size_t k = 1; k < text.size(); ++k) {
            const auto c = static_cast<unsigned char>(text[k]);
            if (!PairSeen(previous, c))
                return false;
            previous = c;
        }
        return true;
    }

    // Shapes the text as the text output would and compares the result with the table; true when they
    // agree, and then the text's characters and pairs are known from now on.
    bool Learn(const QString& chars, std::string_view text)
    {
        if (!FUsable || text.empty())
            return false;
        for (const char c : text)
            if (!FPresent[static_cast<unsigned char>(c)])
                return false;
        QTextLayout layout(chars, FFont);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        bool same = runs.size() == 1 && runs[0].rawFont() == FRaw &&
            runs[0].glyphIndexes().size() == static_cast<qsizetype>(text.size());
        if (same) {
            const QList<quint32> glyphs = runs[0].glyphIndexes();
            const QList<QPointF> positions = runs[0].positions();
            qreal x = 0;
            for (std::size_t k = 0; k < text.size() && same; ++k) {
                const auto c = static_cast<unsigned char>(text[k]);
                const auto at = static_cast<qsizetype>(k);
                same = glyphs[at] == FGlyphs[c] && positions[at].x() == x && positions[at].y() == positions[0].y();
                x += FAdvances[c];
            }
        }
        if (!same) {
            FUsable = false;
            return false;
        }
        for (std::size_t k = 0; k < text.size(); ++k) {
            const auto c = static_cast<unsigned char>(text[k]);
            FSeen[c] = true;
            if (k > 0)
                MarkPair(static_cast<unsigned char>(text[k - 1]), c);
        }
        return true;
    }

private:
    bool PairSeen(unsigned char a, unsigned char b) const { return (FPairs[a * 4u + b / 64u] >> (b % 64u)) & 1u; }
    void MarkPair(unsigned char a, unsigned char b) { FPairs[a * 4u + b / 64u] |= std::uint64_t{1} << (b % 64u); }

    QFont FFont;
    QRawFont FRaw;
    bool FUsable = false;
    std::array<quint32, 256> FGlyphs{};
    std::array<qreal, 256> FAdvances{};
    std::bitset<256> FPresent;
    std::bitset<256> FSeen;
    std::array<std::uint64_t, 256 * 4> FPairs{};
};

namespace {

// Tables are shared by every control that uses the same font, and what one has learnt serves all.
std::shared_ptr<TLXTextFonts::TGlyphTable> SharedGlyphTable(const QFont& font)
{
    // Never destroyed: controls may draw during static destruction.
    static auto* tables = new std::map<QString, std::shared_ptr<TLXTextFonts::TGlyphTable>>;
    std::shared_ptr<TLXTextFonts::TGlyphTable>& table = (*tables)[font.key()];
    if (!table)
        table = std::make_shared<TLXTextFonts::TGlyphTable>(font);
    return table;
}

} // namespace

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
    for (auto& table : FGlyphTables)
        table.reset();
}

void TLXTextFonts::Draw(QPainter& canvas, int x, int baseline, TFontStyles style, std::string_view text) const
{
    const TEntry& entry = Entry(style);
    FChunk.resize(static_cast<qsizetype>(text.size()));
    QChar* out = FChunk.data();
    for (const char c : text)
        *out++ = Char(static_cast<unsigned char>(c));
    // Underlines and strike-outs are drawn by the text output itself.
    if ((style & (fsUnderline | fsStrikeOut)) == 0) {
        std::shared_ptr<TGlyphTable>& table = FGlyphTables[style & 0x0Fu];
        if (!table)
            table = SharedGlyphTable(entry.Font);
        if (table->Knows(text) || table->Learn(FChunk, text)) {
            FGlyphs.resize(static_cast<qsizetype>(text.size()));
            FPositions.resize(static_cast<qsizetype>(text.size()));
            qreal pen = 0;
            for (std::size_t k = 0; k < text.size(); ++k) {
                const auto c = static_cast<unsigned char>(text[k]);
                FGlyphs[static_cast<qsizetype>(k)] = table->Glyph(c);
                FPositions[static_cast<qsizetype>(k)] = QPointF(pen, 0);
                pen += table->Advance(c);
            }
            QGlyphRun run;
            run.setRawFont(table->Raw());
            run.setGlyphIndexes(FGlyphs);
            run.setPositions(FPositions);
            canvas.drawGlyphRun(QPointF(x, baseline), run);
            return;
        }
    }
    if (canvas.font() != entry.Font)
        canvas.setFont(entry.Font);
    canvas.drawText(QPoint(x, baseline), FChunk);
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
