/*
 * Builds the Options dialog as four tab pages of combo boxes, check boxes, limited text fields and
 * colour buttons. Each widget carries its setting's key as its object name, so later code finds it
 * again by that name. Captions are stored with their section and control ids and get their text
 * from retranslate, which also runs again on a language change. On OK, checkLimits runs each
 * limited field through the settings parser and shows refusals beside the fields; only when none
 * remain does chosenSettings build a copy of the incoming settings from the widgets and pass it to
 * the apply callback. The read offset search is started and stopped through hooks set from
 * outside, and reports back through showOffsetSearch and takeReadOffset.
 */
#include "ui/options_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "app/setting_limits.h"
#include "base/text_util.h"
#include "device/choice_lists.h"
#include "ui/dialog_texts.h"

namespace ui {

namespace {

// Settings colours are 0x00BBGGRR.
QColor colourOf(int value)
{
    // Red comes from the low byte and blue from the third, so 0x00336699 gives red 0x99, green
    // 0x66 and blue 0x33.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The inverse of colourOf: QColor(0x99, 0x66, 0x33) becomes 0x336699 again, and the alpha channel
// is dropped.
int settingOf(const QColor& colour)
{
    return colour.red() | colour.green() << 8 | colour.blue() << 16;
}

// The swatch is the button's only picture of its colour; it is painted when the button is made and
// again after each pick.
void paintSwatch(QPushButton* button, int value)
{
    QPixmap swatch(16, 16);
    swatch.fill(colourOf(value));
    button->setIcon(QIcon(swatch));
}

// Looks a descendant up by object name and returns null when none has that name and type; callers
// dereference the result directly, so the key must match a name set by one of the builders.
template <typename Widget>
Widget* field(const QObject* dialog, const char* key)
{
    return dialog->findChild<Widget*>(QString::fromUtf8(key));
}

} // namespace

// The tabs are added with empty titles; retranslate sets them by index, so this page order must
// match its pageSections list. OK goes to this class's accept, which checks the fields first,
// while Cancel rejects at once.
OptionsDialog::OptionsDialog(const app::Settings& settings, OptionsChoices choices, const base::TextLookup& texts,
                             Apply apply, QWidget* parent)
    : QDialog(parent), settings_(settings), choices_(std::move(choices)), texts_(texts), apply_(std::move(apply))
{
    pages_ = new QTabWidget(this);
    pages_->addTab(buildWriterPage(), QString());
    pages_->addTab(buildReaderPage(), QString());
    pages_->addTab(buildCddbPage(), QString());
    pages_->addTab(buildMiscPage(), QString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(pages_);
    box->addWidget(buttons);
    retranslate();
}

// Any nonzero value checks the box; chosenSettings reads it back as 1 or 0.
QCheckBox* OptionsDialog::checkBox(const char* key, int value, QWidget* page)
{
    auto* box = new QCheckBox(page);
    box->setObjectName(key);
    box->setChecked(value != 0);
    return box;
}

QLineEdit* OptionsDialog::lineEdit(const char* key, const std::string& value, QWidget* page)
{
    auto* edit = new QLineEdit(QString::fromStdString(value), page);
    edit->setObjectName(key);
    return edit;
}

// An index out of range, negative or past the last entry, falls back to 0. With no entries the
// combo has no current item, which is why chosenSettings skips the recorder, speed and reader
// combos when their lists are empty.
QComboBox* OptionsDialog::comboBox(const char* key, const std::vector<std::string>& entries, int value,
                                   QWidget* page)
{
    auto* combo = new QComboBox(page);
    combo->setObjectName(key);
    for (const std::string& entry : entries)
        combo->addItem(QString::fromStdString(entry));
    combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : 0);
    return combo;
}

// The number becomes its decimal text, with the refusal to the right of the field.
QWidget* OptionsDialog::limitedField(const char* key, int value, QWidget* page)
{
    return limitedField(key, std::to_string(value), page, Refusal::Beside);
}

// Registering the label in refusals_ is what makes this field one that checkLimits checks and
// chosenSettings parses. checkLimits finds the page as the edit's grandparent, so the holder must
// stay a direct child of the page.
QWidget* OptionsDialog::limitedField(const char* key, const std::string& value, QWidget* page, Refusal where)
{
    auto* holder = new QWidget(page);
    // A text keeps the row's width: its refusal goes under it.
    QBoxLayout* row = where == Refusal::Beside ? static_cast<QBoxLayout*>(new QHBoxLayout(holder))
                                               : static_cast<QBoxLayout*>(new QVBoxLayout(holder));
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(lineEdit(key, value, holder));
    auto* refusal = new QLabel(holder);
    refusal->setObjectName(QString::fromUtf8(key) + "Refusal");
    refusal->setStyleSheet("color: #a00000");
    refusal->hide();
    row->addWidget(refusal, where == Refusal::Beside ? 1 : 0);
    refusals_[key] = refusal;
    return holder;
}

// The current colour lives in colours_ under the key, not in the button; chosenSettings reads it
// from there.
QPushButton* OptionsDialog::colourButton(const char* key, int value, QWidget* page)
{
    auto* button = new QPushButton(page);
    button->setObjectName(key);
    colours_[key] = value;
    paintSwatch(button, value);
    connect(button, &QPushButton::clicked, this, [this, button, key = std::string(key)] {
        // Cancelling the colour dialog returns an invalid colour, so the value kept stays the old
        // one.
        const QColor chosen = QColorDialog::getColor(colourOf(colours_[key]), this);
        if (!chosen.isValid())
            return;
        colours_[key] = settingOf(chosen);
        paintSwatch(button, colours_[key]);
    });
    return button;
}

// The label stays empty until retranslate fills it from its section and control ids.
QLabel* OptionsDialog::caption(const char* section, const char* key, QWidget* page)
{
    auto* label = new QLabel(page);
    captions_.push_back({label, {section, key}});
    return label;
}

// Here the check box's own text is the caption; its object name is still the setting key.
QCheckBox* OptionsDialog::captionedCheckBox(const char* section, const char* control, const char* key, int value,
                                            QWidget* page)
{
    QCheckBox* box = checkBox(key, value, page);
    captions_.push_back({box, {section, control}});
    return box;
}

QWidget* OptionsDialog::buildWriterPage()
{
    constexpr const char* kPage = "OPTIONS_CDWRITER";
    auto* page = new QWidget(pages_);
    auto* form = new QFormLayout(page);
    // The recorder, speed and reader lists come from the caller's choices, while the driver and
    // reader type names come from the texts, so retranslate can change them.
    form->addRow(caption(kPage, "1000", page), comboBox("recorder", choices_.recorders, settings_.recorder, page));
    form->addRow(caption(kPage, "1001", page),
                 comboBox("driver", device::driverChoiceNames(texts_), settings_.driverChoice(), page));
    form->addRow(caption(kPage, "1002", page),
                 comboBox("BurnSpeed", choices_.speeds, settings_.burnSpeedIndex(), page));
    form->addRow(captionedCheckBox(kPage, "1003", "CheckBufferCapacity", settings_.checkBufferCapacity, page));
    form->addRow(captionedCheckBox(kPage, "1004", "BurnProof", settings_.burnProof, page));
    return page;
}

QWidget* OptionsDialog::buildReaderPage()
{
    constexpr const char* kPage = "OPTIONS_CDREADER";
    auto* page = new QWidget(pages_);
    auto* form = new QFormLayout(page);
    form->addRow(caption(kPage, "1010", page), comboBox("nCDReader", choices_.readers, settings_.cdReader, page));
    form->addRow(caption(kPage, "1011", page),
                 comboBox("CDRomType", device::readerTypeNames(texts_), settings_.cdRomType, page));
    form->addRow(captionedCheckBox(kPage, "1012", "CDPlayerINI", settings_.cdPlayerIni, page));
    // The temporary folder is a plain line edit, not a limited field, so checkLimits never refuses
    // it; the browse button beside it is captioned through captions_.
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(lineEdit("TempDir", settings_.tempDir, page), 1);
    auto* browse = new QPushButton(page);
    captions_.push_back({browse, {kPage, "1015"}});
    connect(browse, &QPushButton::clicked, this, &OptionsDialog::chooseTempDir);
    folderRow->addWidget(browse);
    form->addRow(caption(kPage, "1013", page), folderRow);
    form->addRow(captionedCheckBox(kPage, "1014", "SecureRip", settings_.secureRip, page));
    form->addRow(caption(kPage, "1016", page), limitedField("replaceStr1", settings_.replaceString, page));
    form->addRow(caption(kPage, "1019", page), limitedField("ReadOffset", settings_.readOffset, page));
    // A row with no caption, so the search button lines up under the offset field.
    form->addRow(QString(), offsetSearchRow(page));
    // The search's outcome across the page's width, under the button.
    offsetStatus_ = new QLabel(page);
    // Hidden until a search reports a text.
    offsetStatus_->setObjectName("ReadOffsetStatus");
    offsetStatus_->setWordWrap(true);
    offsetStatus_->hide();
    form->addRow(offsetStatus_);
    form->addRow(caption(kPage, "1020", page), limitedField("ReadCacheKB", settings_.readCacheKB, page));
    form->addRow(captionedCheckBox(kPage, "1021", "UseC2", settings_.useC2, page));
    return page;
}

QWidget* OptionsDialog::buildCddbPage()
{
    constexpr const char* kPage = "OPTIONS_CDDB";
    auto* page = new QWidget(pages_);
    auto* form = new QFormLayout(page);
    // Every CDDB field except the proxy check box is a limited field, so all of them pass through
    // the parser on OK.
    form->addRow(caption(kPage, "1020", page), limitedField("Server", settings_.cddbServer, page));
    form->addRow(caption(kPage, "1021", page), limitedField("QueryScript", settings_.queryScript, page));
    form->addRow(caption(kPage, "1022", page), limitedField("Email", settings_.email, page));
    form->addRow(captionedCheckBox(kPage, "1023", "bProxy", settings_.useProxy, page));
    form->addRow(caption(kPage, "1024", page), limitedField("ProxyServer", settings_.proxyServer, page));
    form->addRow(caption(kPage, "1025", page), limitedField("ProxyPort", settings_.proxyPort, page));
    form->addRow(caption(kPage, "1026", page), limitedField("MusicBrainzServer", settings_.musicBrainzServer, page));
    return page;
}

QWidget* OptionsDialog::buildMiscPage()
{
    constexpr const char* kPage = "OPTIONS_MISC";
    auto* page = new QWidget(pages_);
    auto* form = new QFormLayout(page);
    form->addRow(captionedCheckBox(kPage, "1030", "UseASPIManager", settings_.useAspiManager, page));
    auto* colourRow = new QHBoxLayout;
    // Each colour button is also registered as a caption, so retranslate sets its text next to the
    // swatch icon.
    for (auto [key, control, value] : {std::tuple{"BackgroundColor", "1031", settings_.backgroundColor},
                                       std::tuple{"textColor", "1032", settings_.textColor},
                                       std::tuple{"songNameColor", "1033", settings_.songNameColor},
                                       std::tuple{"timeColor", "1034", settings_.timeColor}}) {
        QPushButton* button = colourButton(key, value, page);
        captions_.push_back({button, {kPage, control}});
        colourRow->addWidget(button);
    }
    form->addRow(colourRow);
    form->addRow(captionedCheckBox(kPage, "1035", "ListFile", settings_.listFile, page));
    form->addRow(captionedCheckBox(kPage, "1036", "ForceCDText", settings_.forceCdText, page));
    // These four numbers are limited fields with their refusals beside them.
    for (auto [key, control, value] : {std::tuple{"normalizeRatio", "1037", settings_.normalizeRatio},
                                       std::tuple{"maxRatio", "1038", settings_.maxRatio},
                                       std::tuple{"minRatio", "1039", settings_.minRatio},
                                       std::tuple{"MP3DecoderWatchDog", "1040", settings_.mp3DecoderWatchDog}})
        form->addRow(caption(kPage, control, page), limitedField(key, value, page));
    return page;
}

// The button that finds the read offset and the search's progress beside it.
QWidget* OptionsDialog::offsetSearchRow(QWidget* page)
{
    auto* holder = new QWidget(page);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    offsetButton_ = new QPushButton(holder);
    offsetButton_->setObjectName("FindReadOffset");
    // Stays disabled until setOffsetSearch supplies a start hook.
    offsetButton_->setEnabled(false);
    connect(offsetButton_, &QPushButton::clicked, this, &OptionsDialog::pressOffsetSearch);
    row->addWidget(offsetButton_);
    offsetProgress_ = new QProgressBar(holder);
    offsetProgress_->setObjectName("ReadOffsetProgress");
    offsetProgress_->hide();
    row->addWidget(offsetProgress_, 1);
    row->addStretch(); // the button keeps its own width
    return holder;
}

void OptionsDialog::setOffsetSearch(OffsetSearchHooks hooks)
{
    offsetHooks_ = std::move(hooks);
    // Hooks without a start function leave the button disabled.
    offsetButton_->setEnabled(offsetHooks_.start != nullptr);
}

// One button both starts and stops. offsetSearching_ changes only in showOffsetSearch, so the
// button follows what the search reports, not the press.
void OptionsDialog::pressOffsetSearch()
{
    if (offsetSearching_) {
        if (offsetHooks_.stop)
            offsetHooks_.stop();
        return;
    }
    if (offsetHooks_.start)
        offsetHooks_.start(chosenSettings());
}

void OptionsDialog::showOffsetSearch(const app::OffsetSearchView& view)
{
    offsetSearching_ = view.running;
    // The button's text switches between the stop and the start caption.
    offsetButton_->setText(dialogText(texts_, "OPTIONS_CDREADER", view.running ? "1023" : "1022"));
    offsetProgress_->setVisible(view.running);
    // While the disc is looked up the bar only says that work goes on.
    offsetProgress_->setRange(0, static_cast<int>(view.tracks));
    offsetProgress_->setValue(static_cast<int>(view.tracksRead));
    offsetStatus_->setText(QString::fromStdString(view.text));
    offsetStatus_->setVisible(!view.text.empty());
    // A longer outcome makes the sheet taller rather than cut it off: the
    // label spans its page, less the form's margins.
    const QWidget* page = offsetStatus_->parentWidget();
    const QMargins margins = page->layout()->contentsMargins();
    const int width = page->contentsRect().width() - margins.left() - margins.right();
    offsetStatus_->setMinimumHeight(view.text.empty() ? 0 : offsetStatus_->heightForWidth(width));
}

// Only the field changes; the offset is checked on OK like a typed one.
void OptionsDialog::takeReadOffset(int offset)
{
    field<QLineEdit>(this, "ReadOffset")->setText(QString::number(offset));
}

// Cancelling the folder dialog returns an empty name and keeps the field. A chosen folder always
// gets a trailing slash: "/tmp/rips" becomes "/tmp/rips/".
void OptionsDialog::chooseTempDir()
{
    QLineEdit* edit = field<QLineEdit>(this, "TempDir");
    const QString folder = QFileDialog::getExistingDirectory(this, {}, edit->text());
    if (!folder.isEmpty())
        edit->setText(folder.endsWith('/') ? folder : folder + '/');
}

void OptionsDialog::retranslate()
{
    setWindowTitle(dialogText(texts_, "OPTIONS_DIALOG", "Title"));
    // Indexed by tab position, so it must list the pages in the order the constructor added them.
    const char* pageSections[] = {"OPTIONS_CDWRITER", "OPTIONS_CDREADER", "OPTIONS_CDDB", "OPTIONS_MISC"};
    for (int i = 0; i < pages_->count(); ++i)
        pages_->setTabText(i, dialogText(texts_, pageSections[i], "Title"));
    for (const auto& [widget, id] : captions_) {
        const QString text = dialogText(texts_, id.first, id.second);
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(text);
    }
    auto* driver = field<QComboBox>(this, "driver");
    auto* readerType = field<QComboBox>(this, "CDRomType");
    const std::vector<std::string> driverNames = device::driverChoiceNames(texts_);
    const std::vector<std::string> typeNames = device::readerTypeNames(texts_);
    // Replaces the driver entries by position with the newly looked up names, so the list must
    // have at least as many names as the combo has entries.
    for (int i = 0; i < driver->count(); ++i)
        driver->setItemText(i, QString::fromStdString(driverNames[static_cast<std::size_t>(i)]));
    // Only the first reader type entry is given new text here.
    readerType->setItemText(0, QString::fromStdString(typeNames[0]));
    offsetButton_->setText(dialogText(texts_, "OPTIONS_CDREADER", offsetSearching_ ? "1023" : "1022"));
    // A refusal names its limit in the language it was made in: check again.
    const auto shown = [](const auto& refusal) { return !refusal.second->isHidden(); };
    if (std::any_of(refusals_.begin(), refusals_.end(), shown))
        checkLimits();
}

void OptionsDialog::changeEvent(QEvent* event)
{
    // Checks pages_ so that an event arriving before the pages exist does nothing.
    if (event->type() == QEvent::LanguageChange && pages_)
        retranslate();
    QDialog::changeEvent(event);
}

// Empty when the key has no limited field or its refusal is hidden.
QString OptionsDialog::refusal(const char* key) const
{
    auto it = refusals_.find(key);
    return it == refusals_.end() || it->second->isHidden() ? QString() : it->second->text();
}

// An unknown name gives a default SettingKey; the lookup's error text is thrown away.
app::SettingKey OptionsDialog::keyOf(const std::string& name) const
{
    std::string unused;
    return app::findSettingKey(name, texts_, unused).value_or(app::SettingKey{});
}

// Every field's value is checked against its key's entry, then the settings
// they make together (the normalisation levels); a refusal is shown next to
// its field, and the first one's page is brought up.
bool OptionsDialog::checkLimits()
{
    // Values are parsed into a copy, so a failed check leaves settings_ unchanged.
    std::map<std::string, std::string> refusals;
    app::Settings chosen = settings_;
    for (const auto& [key, label] : refusals_) {
        const std::string value = field<QLineEdit>(this, key.c_str())->text().toStdString();
        const app::SettingKey settingKey = keyOf(key);
        if (const app::SettingProblem problem = app::storeSettingValue(chosen, settingKey, value);
            problem != app::SettingProblem::None)
            refusals[key] = app::fieldRefusal(texts_, settingKey, problem);
    }
    // The cross-check runs only when neither ratio failed on its own, since a refused ratio keeps
    // its old value and would make the comparison meaningless; its refusal goes under minRatio.
    if (const app::SettingProblem crossed = app::checkSettingLevels(chosen);
        crossed != app::SettingProblem::None && !refusals.count("minRatio") && !refusals.count("maxRatio"))
        refusals["minRatio"] = app::fieldRefusal(texts_, keyOf("minRatio"), crossed);
    // Every label is visited, so a refusal from an earlier check is cleared once its field passes.
    bool allowed = true;
    for (const auto& [key, label] : refusals_) {
        const auto found = refusals.find(key);
        const std::string refusal = found == refusals.end() ? std::string() : found->second;
        label->setText(QString::fromStdString(refusal));
        label->setVisible(!refusal.empty());
        if (!refusal.empty() && allowed) {
            allowed = false;
            // The field sits in its row's holder on its page.
            QWidget* edit = field<QLineEdit>(this, key.c_str());
            // The holder's parent is the page, whose index among the tabs brings it to the front.
            pages_->setCurrentIndex(pages_->indexOf(edit->parentWidget()->parentWidget()));
            edit->setFocus();
        }
    }
    return allowed;
}

app::Settings OptionsDialog::chosenSettings() const
{
    // Starting from settings_ keeps every setting the dialog shows no widget for.
    app::Settings s = settings_;
    auto index = [this](const char* key) { return field<QComboBox>(this, key)->currentIndex(); };
    auto flag = [this](const char* key) { return field<QCheckBox>(this, key)->isChecked() ? 1 : 0; };
    auto text = [this](const char* key) { return field<QLineEdit>(this, key)->text().toStdString(); };
    if (!choices_.recorders.empty())
        s.recorder = index("recorder");
    // The driver and reader type combos always have entries, so they are read without a check.
    s.driver = index("driver");
    if (!choices_.speeds.empty())
        s.burnSpeed = index("BurnSpeed");
    s.checkBufferCapacity = flag("CheckBufferCapacity");
    s.burnProof = flag("BurnProof");
    if (!choices_.readers.empty())
        s.cdReader = index("nCDReader");
    s.cdRomType = index("CDRomType");
    s.cdPlayerIni = flag("CDPlayerINI");
    s.tempDir = text("TempDir");
    s.secureRip = flag("SecureRip");
    s.useC2 = flag("UseC2");
    s.useProxy = flag("bProxy");
    s.useAspiManager = flag("UseASPIManager");
    s.backgroundColor = colours_.at("BackgroundColor");
    s.textColor = colours_.at("textColor");
    s.songNameColor = colours_.at("songNameColor");
    s.timeColor = colours_.at("timeColor");
    s.listFile = flag("ListFile");
    s.forceCdText = flag("ForceCDText");
    // The checked fields through the one parser; a value that does not fit keeps the old one.
    for (const auto& [key, label] : refusals_)
        static_cast<void>(app::storeSettingValue(s, keyOf(key), text(key.c_str())));
    return s;
}

// The fields are checked before any settings are built. An apply callback that returns false keeps
// the dialog open, and without a callback OK simply closes it.
void OptionsDialog::accept()
{
    if (!checkLimits())
        return;
    app::Settings chosen = chosenSettings();
    if (apply_ && !apply_(chosen))
        return;
    QDialog::accept();
}

} // namespace ui
