/*
 * Builds the ID3 tag form from an Id3Fields value and reads it back. fields() returns the editors'
 * current contents, so the page keeps no copy of its own. The captions are made in the same order
 * as the editors array and kCaptions, so retranslate() relabels them by index.
 */
#include "ui/id3_tag_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <taglib/id3v1genres.h>

#include "ui/dialog_texts.h"

namespace ui {

namespace {

constexpr const char* kSection = "PROPERTY_ID3TAG";

// The captions' keys in the language file's section, in field order.
constexpr std::array<const char*, 7> kCaptions = {"1060", "1061", "1062", "1063", "1064", "1065", "1066"};

QLineEdit* textField(const std::string& text, QWidget* parent)
{
    auto* field = new QLineEdit(QString::fromStdString(text), parent);
    field->setMaxLength(259);
    return field;
}

// 0 shows as an empty field: the tag holds no number.
QSpinBox* numberField(unsigned value, int maximum, QWidget* parent)
{
    auto* field = new QSpinBox(parent);
    field->setRange(0, maximum);
    field->setSpecialValueText(" ");
    // QSpinBox clamps an out-of-range value, so a stored year of 12000 shows as 9999.
    field->setValue(static_cast<int>(value));
    return field;
}

} // namespace

Id3TagPage::Id3TagPage(const audio::Id3Fields& fields, const base::TextLookup& texts, QWidget* parent)
    : QWidget(parent), texts_(texts)
{
    title_ = textField(fields.title, this);
    artist_ = textField(fields.artist, this);
    album_ = textField(fields.album, this);
    year_ = numberField(fields.year, 9999, this);
    track_ = numberField(fields.track, 999, this);
    genre_ = new QComboBox(this);
    genre_->setEditable(true);
    // Lists TagLib's ID3v1 genre names as UTF-8, sorted alphabetically. The box stays editable so
    // a genre outside the list can still be typed.
    for (const TagLib::String& genre : TagLib::ID3v1::genreList())
        genre_->addItem(QString::fromStdString(genre.to8Bit(true)));
    genre_->model()->sort(0);
    // On an editable box this shows fields.genre even when it is not one of the listed names.
    genre_->setCurrentText(QString::fromStdString(fields.genre));
    comment_ = textField(fields.comment, this);

    auto* form = new QFormLayout(this);
    QWidget* editors[] = {title_, artist_, album_, year_, track_, genre_, comment_};
    // captions_, editors and kCaptions each hold 7 entries in field order, so index i pairs a
    // caption with its editor and its key.
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        captions_[i] = new QLabel(this);
        form->addRow(captions_[i], editors[i]);
    }
    retranslate();
}

audio::Id3Fields Id3TagPage::fields() const
{
    audio::Id3Fields f;
    f.title = title_->text().toStdString();
    f.artist = artist_->text().toStdString();
    f.album = album_->text().toStdString();
    // A blank spin box still reads 0, so an empty year or track comes back as 0.
    f.year = static_cast<unsigned>(year_->value());
    f.track = static_cast<unsigned>(track_->value());
    // Only the genre is trimmed, so a typed " Rock " is returned as "Rock", while the other texts
    // are returned exactly as typed.
    f.genre = genre_->currentText().trimmed().toStdString();
    f.comment = comment_->text().toStdString();
    return f;
}

void Id3TagPage::retranslate()
{
    for (std::size_t i = 0; i < captions_.size(); ++i)
        captions_[i]->setText(dialogText(texts_, kSection, kCaptions[i]));
}

} // namespace ui
