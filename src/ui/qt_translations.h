#pragma once
#include <QObject>
#include <QTranslator>

#include <filesystem>
#include <memory>

#include "base/text_lookup.h"

namespace ui {

// Qt's own texts (the buttons of message boxes, the file dialogs) in the
// language of the current language file: lang_deu.ini loads Qt's German
// translation, and every reload of the texts follows. The three letters of
// the file name are the language's ISO 639-2 code; English, or a language Qt
// has no translation for, leaves Qt's built-in English.
class QtTranslations final : public QObject {
    Q_OBJECT
public:
    explicit QtTranslations(base::TextLookup& texts, QObject* parent = nullptr);
    ~QtTranslations() override;

    // Whether a translation of Qt's own texts is in use.
    bool active() const { return translator_ != nullptr; }

private:
    void follow(const std::filesystem::path& languageFile);

    base::TextLookup& texts_;
    std::unique_ptr<QTranslator> translator_;
    base::TextLookup::Subscription subscription_;
};

} // namespace ui
