// The control's font in each of the sixteen style combinations that tokens can ask for.
#include "view/text_fonts.h"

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

namespace kavro::view {

// What is known of one font's glyphs for the 256 CP1251 characters. The toolkit's text output shapes
// every string it draws, which costs more than drawing its glyphs. In a font without ligatures or
// contextual forms, and with kerning off, shaping gives each character its own glyph at the pen
// position the advances before it add up to; the table keeps those glyphs and advances. It trusts them
// only for characters and neighbouring pairs that it has seen shaped exactly so, and a font whose
// shaping ever differs is never drawn from the table again.
class TextFonts::GlyphTable {
public:
    explicit GlyphTable(const QFont& font) : m_font(font), m_raw(QRawFont::fromFont(font))
    {
        m_usable = m_raw.isValid();
        if (!m_usable)
            return;
        QString all;
        for (int c = 0; c < 256; ++c)
            all += unicodeOf(static_cast<unsigned char>(c));
        const QList<quint32> glyphs = m_raw.glyphIndexesForString(all);
        if (glyphs.size() != 256) {
            m_usable = false;
            return;
        }
        const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
        for (std::size_t c = 0; c < 256; ++c) {
            m_glyphs[c] = glyphs[static_cast<qsizetype>(c)];
            m_advances[c] = advances[static_cast<qsizetype>(c)].x();
            // Control characters and characters the font lacks (drawn from another font) are always
            // shaped.
            m_present[c] = c >= 32 && c != 127 && m_glyphs[c] != 0;
        }
    }

    const QRawFont& raw() const { return m_raw; }
    quint32 glyph(unsigned char c) const { return m_glyphs[c]; }
    qreal advance(unsigned char c) const { return m_advances[c]; }

    bool knows(std::string_view text) const
    {
        if (!m_usable || text.empty())
            return false;
        auto previous = static_cast<unsigned char>(text[0]);
        if (!m_seen[previous])
            return false;
        for (std::size_t k = 1; k < text.size(); ++k) {
            const auto c = static_cast<unsigned char>(text[k]);
            if (!pairSeen(previous, c))
                return false;
            previous = c;
        }
        return true;
    }

    // Shapes the text as the text output would and compares the result with the table; true when they
    // agree, and then the text's characters and pairs are known from now on.
    bool learn(const QString& chars, std::string_view text)
    {
        if (!m_usable || text.empty())
            return false;
        for (const char c : text)
            if (!m_present[static_cast<unsigned char>(c)])
                return false;
        QTextLayout layout(chars, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        bool same = runs.size() == 1 && runs[0].rawFont() == m_raw &&
            runs[0].glyphIndexes().size() == static_cast<qsizetype>(text.size());
        if (same) {
            const QList<quint32> glyphs = runs[0].glyphIndexes();
            const QList<QPointF> positions = runs[0].positions();
            qreal x = 0;
            for (std::size_t k = 0; k < text.size() && same; ++k) {
                const auto c = static_cast<unsigned char>(text[k]);
                const auto at = static_cast<qsizetype>(k);
                same = glyphs[at] == m_glyphs[c] && positions[at].x() == x && positions[at].y() == positions[0].y();
                x += m_advances[c];
            }
        }
        if (!same) {
            m_usable = false;
            return false;
        }
        for (std::size_t k = 0; k < text.size(); ++k) {
            const auto c = static_cast<unsigned char>(text[k]);
            m_seen[c] = true;
            if (k > 0)
                markPair(static_cast<unsigned char>(text[k - 1]), c);
        }
        return true;
    }

private:
    bool pairSeen(unsigned char a, unsigned char b) const { return (m_pairs[a * 4u + b / 64u] >> (b % 64u)) & 1u; }
    void markPair(unsigned char a, unsigned char b) { m_pairs[a * 4u + b / 64u] |= std::uint64_t{1} << (b % 64u); }

    QFont m_font;
    QRawFont m_raw;
    bool m_usable = false;
    std::array<quint32, 256> m_glyphs{};
    std::array<qreal, 256> m_advances{};
    std::bitset<256> m_present;
    std::bitset<256> m_seen;
    std::array<std::uint64_t, 256 * 4> m_pairs{};
};

namespace {

// Tables are shared by every control that uses the same font, and what one has learnt serves all.
std::shared_ptr<TextFonts::GlyphTable> sharedGlyphTable(const QFont& font)
{
    // Never destroyed: controls may draw during static destruction.
    static auto* tables = new std::map<QString, std::shared_ptr<TextFonts::GlyphTable>>;
    std::shared_ptr<TextFonts::GlyphTable>& table = (*tables)[font.key()];
    if (!table)
        table = std::make_shared<TextFonts::GlyphTable>(font);
    return table;
}

} // namespace

TextFonts::TextFonts() = default;
TextFonts::~TextFonts() = default;

void TextFonts::assign(const QFont& font, int pixelHeight)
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
    if (m_assigned && base == m_base)
        return;
    m_base = base;
    m_assigned = true;
    for (auto& entry : m_entries)
        entry.reset();
    for (auto& table : m_glyphTables)
        table.reset();
}

void TextFonts::draw(QPainter& canvas, int x, int baseline, document::FontStyles style, std::string_view text) const
{
    const Entry& styleEntry = entry(style);
    m_chunk.resize(static_cast<qsizetype>(text.size()));
    QChar* out = m_chunk.data();
    for (const char c : text)
        *out++ = unicodeOf(static_cast<unsigned char>(c));
    // Underlines and strike-outs are drawn by the text output itself.
    if (!style.testAnyFlag(document::FontStyle::Underline | document::FontStyle::StrikeOut)) {
        std::shared_ptr<GlyphTable>& table = m_glyphTables[style.toInt() & 0x0Fu];
        if (!table)
            table = sharedGlyphTable(styleEntry.font);
        if (table->knows(text) || table->learn(m_chunk, text)) {
            m_glyphs.resize(static_cast<qsizetype>(text.size()));
            m_positions.resize(static_cast<qsizetype>(text.size()));
            // Each glyph stands at the whole pixel that the advances before it add up to, as the caret, the
            // mouse and the painter's pen count: so a run that starts mid-line (a selection splits
            // tokens into runs) puts its glyphs where the whole line puts them.
            int pen = 0;
            for (std::size_t k = 0; k < text.size(); ++k) {
                const auto c = static_cast<unsigned char>(text[k]);
                m_glyphs[static_cast<qsizetype>(k)] = table->glyph(c);
                m_positions[static_cast<qsizetype>(k)] = QPointF(pen, 0);
                pen += styleEntry.advances[c];
            }
            QGlyphRun run;
            run.setRawFont(table->raw());
            run.setGlyphIndexes(m_glyphs);
            run.setPositions(m_positions);
            canvas.drawGlyphRun(QPointF(x, baseline), run);
            return;
        }
    }
    if (canvas.font() != styleEntry.font)
        canvas.setFont(styleEntry.font);
    // The shaped text would place its characters at fractional advances; one character at a time keeps
    // them on the same whole pixels as above.
    int pen = x;
    for (qsizetype k = 0; k < m_chunk.size(); ++k) {
        canvas.drawText(QPoint(pen, baseline), QString(m_chunk[k]));
        pen += styleEntry.advances[static_cast<unsigned char>(text[static_cast<std::size_t>(k)])];
    }
}

const TextFonts::Entry& TextFonts::entry(document::FontStyles style) const
{
    const std::size_t index = style.toInt() & 0x0Fu;
    std::unique_ptr<Entry>& slot = m_entries[index];
    if (!slot) {
        slot = std::make_unique<Entry>();
        QFont f = m_base;
        f.setBold(style.testAnyFlag(document::FontStyle::Bold));
        f.setItalic(style.testAnyFlag(document::FontStyle::Italic));
        f.setUnderline(style.testAnyFlag(document::FontStyle::Underline));
        f.setStrikeOut(style.testAnyFlag(document::FontStyle::StrikeOut));
        const QFontMetrics metrics(f);
        slot->font = f;
        slot->ascent = metrics.ascent();
        for (int c = 0; c < 256; ++c)
            slot->advances[static_cast<std::size_t>(c)] =
                metrics.horizontalAdvance(QString(unicodeOf(static_cast<unsigned char>(c))));
    }
    return *slot;
}

const std::array<QChar, 256>& TextFonts::charTable()
{
    static const std::array<QChar, 256> kTable = [] {
        std::array<QChar, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] =
                QChar(static_cast<char16_t>(platform::cp1251::toUnicode(static_cast<unsigned char>(c))));
        return t;
    }();
    return kTable;
}

} // namespace kavro::view
