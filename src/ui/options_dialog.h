#pragma once
#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/options_flow.h"
#include "app/settings.h"
#include "base/text_lookup.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace ui {

// What the options sheet lists besides the settings.
struct OptionsChoices {
    std::vector<std::string> recorders; // the writer table, "vendor product (h:t:l)"
    std::vector<std::string> readers;   // every CD device, for the import drive
    std::vector<std::string> speeds;    // the recorder driver's speed table
};

// The options sheet (Preference ▸ Options...): the "CD Writer", "CD Reader",
// "CDDB" and "Misc." pages over a copy of the settings. OK first checks the
// fields against their settings' limits (a refusal is shown next to its
// field and nothing is stored), then hands the chosen settings to `apply`, which
// returns false to keep the sheet open (the recorder is still busy).
class OptionsDialog final : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<bool(app::Settings& chosen)>;
    // The CD Reader page's read offset search: start gets the settings as
    // the pages hold them (the reader chosen), stop ends a running search.
    struct OffsetSearchHooks {
        std::function<void(const app::Settings& chosen)> start;
        std::function<void()> stop;
    };

    OptionsDialog(const app::Settings& settings, OptionsChoices choices, const base::TextLookup& texts, Apply apply,
                  QWidget* parent = nullptr);

    // The settings as the pages hold them now.
    app::Settings chosenSettings() const;
    // The refusal shown next to a limited field (empty: none).
    QString refusal(const char* key) const;

    // Without hooks the page offers no search.
    void setOffsetSearch(OffsetSearchHooks hooks);
    // Shows the search's progress or outcome on the CD Reader page.
    void showOffsetSearch(const app::OffsetSearchView& view);
    // Puts an offset found into the read offset field (stored by OK).
    void takeReadOffset(int offset);

    void retranslate();

public slots:
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildWriterPage();
    QWidget* buildReaderPage();
    QWidget* buildCddbPage();
    QWidget* buildMiscPage();
    // A label / check box whose text is the control's in the language file's section.
    QLabel* caption(const char* section, const char* key, QWidget* page);
    QCheckBox* captionedCheckBox(const char* section, const char* control, const char* key, int value, QWidget* page);
    QCheckBox* checkBox(const char* key, int value, QWidget* page);
    QLineEdit* lineEdit(const char* key, const std::string& value, QWidget* page);
    QComboBox* comboBox(const char* key, const std::vector<std::string>& entries, int value, QWidget* page);
    // A field with the label for its refusal beside it, checked against its
    // setting's limits on OK.
    enum class Refusal { Beside, Below };
    QWidget* limitedField(const char* key, int value, QWidget* page);
    QWidget* limitedField(const char* key, const std::string& value, QWidget* page, Refusal where = Refusal::Below);
    app::SettingKey keyOf(const std::string& name) const;
    QPushButton* colourButton(const char* key, int value, QWidget* page);
    void chooseTempDir();
    QWidget* offsetSearchRow(QWidget* page);
    void pressOffsetSearch();
    bool checkLimits();

    app::Settings settings_;
    OptionsChoices choices_;
    const base::TextLookup& texts_;
    Apply apply_;
    QTabWidget* pages_ = nullptr;
    // Captions by (section, control key).
    std::vector<std::pair<QWidget*, std::pair<const char*, const char*>>> captions_;
    std::map<std::string, QLabel*> refusals_;
    std::map<std::string, int> colours_;
    OffsetSearchHooks offsetHooks_;
    bool offsetSearching_ = false;
    QPushButton* offsetButton_ = nullptr;
    QProgressBar* offsetProgress_ = nullptr;
    QLabel* offsetStatus_ = nullptr;
};

} // namespace ui
