/*
 * Registers itself as the handler for one URL scheme while alive and appends each URL handed to
 * open.
 */
#include "url_recorder.h"

#include <QDesktopServices>

namespace ui {

UrlRecorder::UrlRecorder(const QString& scheme) : scheme_(scheme)
{
    QDesktopServices::setUrlHandler(scheme_, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    QDesktopServices::unsetUrlHandler(scheme_);
}

void UrlRecorder::open(const QUrl& url)
{
    opened_.push_back(url);
}

} // namespace ui
