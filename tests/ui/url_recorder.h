#pragma once
#include <QObject>
#include <QUrl>

#include <vector>

namespace ui {

// Takes the place of the desktop's browser for one URL scheme while it lives
// (QDesktopServices::setUrlHandler) and records what it was asked to open.
class UrlRecorder final : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(const QString& scheme);
    ~UrlRecorder() override;

    const std::vector<QUrl>& opened() const { return opened_; }

public slots:
    void open(const QUrl& url);

private:
    QString scheme_;
    std::vector<QUrl> opened_;
};

} // namespace ui
