// Text drawn from the known glyphs of a font must be exactly what the toolkit's text output draws for each
// character at the whole pixel its column starts at.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "view/text_fonts.h"

namespace kavro::view {

namespace {

QImage blank() { return QImage(700, 24, QImage::Format_RGB32); }

TEST(TextFonts, DrawnTextEqualsTheTextOutputOfEachCharacterAtItsPixelInEveryStyle)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    TextFonts fonts;
    fonts.assign(font, 13);

    // Words as they come in a source, every CP1251 byte, and control characters among them.
    std::vector<std::string> texts = {"ld", "a,(ix+5)", "; \xcf\xf0\xe8\xe2\xe5\xf2", "db \"\x01\x7f\xad\xa0\"", "\t"};
    std::mt19937 random(7);
    for (int k = 0; k < 60; ++k) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            text += static_cast<char>(k < 40 ? 32 + random() % 95 : random() % 256);
        texts.push_back(text);
    }
    const std::vector<document::FontStyles> styles = {0,
                                                      document::FontStyle::Bold,
                                                      document::FontStyle::Italic,
                                                      document::FontStyle::Bold | document::FontStyle::Italic,
                                                      document::FontStyle::Underline,
                                                      document::FontStyle::StrikeOut};
    // Twice over: the first time the glyphs are learnt, the second they are drawn from what was learnt.
    for (int pass = 0; pass < 2; ++pass) {
        for (const document::FontStyles style : styles) {
            for (std::size_t k = 0; k < texts.size(); ++k) {
                SCOPED_TRACE("pass " + std::to_string(pass) + ", style " + std::to_string(style.toInt()) + ", text " +
                             std::to_string(k));
                const int x = static_cast<int>(k % 7);
                QImage drawn = blank();
                QImage expected = blank();
                drawn.fill(Qt::white);
                expected.fill(Qt::white);
                {
                    QPainter canvas(&drawn);
                    canvas.setPen(QColor(0, 0, 128));
                    fonts.draw(canvas, x, fonts.ascent(style), style, texts[k]);
                }
                {
                    QPainter canvas(&expected);
                    canvas.setPen(QColor(0, 0, 128));
                    canvas.setFont(fonts.font(style));
                    int pen = x;
                    for (const char c : texts[k]) {
                        const auto code = static_cast<unsigned char>(c);
                        canvas.drawText(QPoint(pen, fonts.ascent(style)), QString(TextFonts::unicodeOf(code)));
                        pen += fonts.advance(style, code);
                    }
                }
                EXPECT_EQ(drawn, expected);

                // Any tail of the text drawn alone at its pen position lands on the same pixels.
                const std::size_t cut = texts[k].size() / 2;
                int tailX = x;
                for (std::size_t i = 0; i < cut; ++i)
                    tailX += fonts.advance(style, static_cast<unsigned char>(texts[k][i]));
                QImage split = blank();
                split.fill(Qt::white);
                {
                    QPainter canvas(&split);
                    canvas.setPen(QColor(0, 0, 128));
                    fonts.draw(canvas, x, fonts.ascent(style), style, std::string_view(texts[k]).substr(0, cut));
                    fonts.draw(canvas, tailX, fonts.ascent(style), style, std::string_view(texts[k]).substr(cut));
                }
                EXPECT_EQ(split, drawn);
            }
        }
    }
}

} // namespace

} // namespace kavro::view
