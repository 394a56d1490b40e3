#pragma once
#include <QDialog>

#include <QTime>

#include "base/notifier.h"
#include "base/text_lookup.h"

class QTextEdit;

namespace ui {

// Collects the log lines workers post (message 1629): each line gets the time
// of day in front; information lines are dark blue, error lines dark red.
class LogWindow final : public QDialog {
    Q_OBJECT
public:
    explicit LogWindow(const base::TextLookup& texts, QWidget* parent = nullptr);

    void appendLine(const std::string& text, base::LogKind kind, QTime time = QTime::currentTime());
    QString plainText() const;
    // The first line shown at the top of the view.
    int firstVisibleLine() const;
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const base::TextLookup& texts_;
    QTextEdit* view_;
};

// "[%02d:%02d:%02d]    %s" without the trailing line break.
QString logLineText(const std::string& text, QTime time);

} // namespace ui
