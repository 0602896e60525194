// Translator: the program's messages in the user's language, from the translations built into the program.
#pragma once

#include <QLocale>
#include <QString>
#include <memory>

class QTranslator;

namespace kavro::app {

// English is the program's own language; for a locale with a translation (Russian) its messages, and the
// toolkit's own texts where the system has them, are shown in that language. Made once, before the main
// window; the translations apply while it lives.
class Translator {
public:
    // The locale whose language the messages take: LC_ALL, else LC_MESSAGES, else LANG, as the C
    // library chooses the language of messages ("C" and "POSIX" are English).
    static QLocale messagesLocale();

    explicit Translator(const QLocale& locale);
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // True when the program's own translation for the locale was found and installed.
    bool installed() const { return m_installed; }

private:
    std::unique_ptr<QTranslator> m_program;
    std::unique_ptr<QTranslator> m_toolkit;
    bool m_installed = false;
};

} // namespace kavro::app
