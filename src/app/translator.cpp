// Translator: the program's messages in the user's language, from the translations built into the program.
#include "app/translator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdlib>

namespace kavro::app {

QLocale Translator::messagesLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        QString name = QString::fromLocal8Bit(value);
        // "ru_RU.UTF-8" and "ru_RU@modifier" name the locale ru_RU.
        name = name.left(name.indexOf(QLatin1Char('.')) >= 0 ? name.indexOf(QLatin1Char('.')) : name.size());
        name = name.left(name.indexOf(QLatin1Char('@')) >= 0 ? name.indexOf(QLatin1Char('@')) : name.size());
        if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
            return QLocale::c();
        return QLocale(name);
    }
    return QLocale::c();
}

Translator::Translator(const QLocale& locale)
{
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        return;
    // The program's own translations are resources of the program: kavro_ru.qm and so on.
    m_program = std::make_unique<QTranslator>();
    if (m_program->load(locale, QStringLiteral("kavro"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(m_program.get());
        m_installed = true;
    }
    // The toolkit's own dialogs (file, font and colour dialogs), where the system has their translation.
    m_toolkit = std::make_unique<QTranslator>();
    if (m_toolkit->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_toolkit.get());
}

Translator::~Translator()
{
    if (m_program)
        QCoreApplication::removeTranslator(m_program.get());
    if (m_toolkit)
        QCoreApplication::removeTranslator(m_toolkit.get());
}

} // namespace kavro::app
