#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace ui {

namespace {

// "lang_deu.ini" → German; English for names that are not lang_???.ini.
QLocale::Language languageOfFile(const std::filesystem::path& languageFile)
{
    const std::string stem = languageFile.stem().string();
    if (stem.size() != 8 || stem.compare(0, 5, "lang_") != 0)
        return QLocale::English;
    const QLocale::Language language =
        QLocale::codeToLanguage(QString::fromStdString(stem.substr(5)), QLocale::ISO639Part2);
    return language == QLocale::AnyLanguage ? QLocale::English : language;
}

} // namespace

QtTranslations::QtTranslations(base::TextLookup& texts, QObject* parent)
    : QObject(parent), texts_(texts),
      subscription_(texts.subscribe([this] { follow(texts_.languageFile()); }))
{
    follow(texts_.languageFile());
}

QtTranslations::~QtTranslations()
{
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
}

void QtTranslations::follow(const std::filesystem::path& languageFile)
{
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    const QLocale::Language language = languageOfFile(languageFile);
    if (language == QLocale::English)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(language), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get()))
        translator_ = std::move(translator);
}

} // namespace ui
