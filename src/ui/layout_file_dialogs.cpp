/*
 * Qt file dialogs for opening and saving layouts as playlists. They start in the remembered layout
 * folder and store the folder of any chosen file back into the settings. The open dialog lists an
 * all-layouts filter first, followed by one filter per playlist type. The save dialog lists only
 * the per-type filters and keeps its default suffix matched to the selected filter.
 */
#include "ui/layout_file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "ui/file_dialog_filter.h"
#include "ui/ui_messages.h"

namespace ui {

namespace {

struct PlaylistFilter {
    int message;
    const char* patterns;
    const char* suffix;
};

// The save dialog's filters are built in this order, so a filter's position in that list indexes
// its entry here. The first entry gives the initial suffix.
constexpr PlaylistFilter kPlaylistFilters[] = {
    {kTextM3uFilter, "*.m3u", "m3u"},
    {kTextPlsFilter, "*.pls", "pls"},
    {kTextM3u8Filter, "*.m3u8", "m3u8"},
    {kTextCueFilter, "*.cue", "cue"},
};

} // namespace

QtLayoutFileDialogs::QtLayoutFileDialogs(QWidget* parent, const base::TextLookup& texts, app::Settings& settings)
    : parent_(parent), texts_(texts), settings_(settings)
{
}

std::optional<std::string> QtLayoutFileDialogs::chosen(const QString& file)
{
    // An empty name means the dialog was cancelled, and the stored folder is then left unchanged.
    if (file.isEmpty())
        return std::nullopt;
    settings_.layoutFolder = QFileInfo(file).absolutePath().toStdString();
    return file.toStdString();
}

std::optional<std::string> QtLayoutFileDialogs::chooseFileToOpen()
{
    QStringList filters{dialogFilter(texts_.text(kTextLayoutFilter), "*.m3u *.m3u8 *.pls *.cue")};
    for (const PlaylistFilter& f : kPlaylistFilters)
        filters << dialogFilter(texts_.text(f.message), f.patterns);
    const QString file = QFileDialog::getOpenFileName(parent_, {}, QString::fromStdString(settings_.layoutFolder),
                                                      filters.join(";;"));
    return chosen(file);
}

std::optional<std::string> QtLayoutFileDialogs::chooseFileToSave()
{
    QStringList filters;
    for (const PlaylistFilter& f : kPlaylistFilters)
        filters << dialogFilter(texts_.text(f.message), f.patterns);
    QFileDialog dialog(parent_, {}, QString::fromStdString(settings_.layoutFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(kPlaylistFilters[0].suffix);
    // Choosing the PLS filter, at index 1, makes a name typed without an extension end in .pls.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        const qsizetype index = filters.indexOf(filter);
        if (index >= 0)
            dialog.setDefaultSuffix(kPlaylistFilters[index].suffix);
    });
    // Cancel and an accepted dialog that returns no file both give nullopt without touching the
    // settings.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return chosen(dialog.selectedFiles().first());
}

} // namespace ui
