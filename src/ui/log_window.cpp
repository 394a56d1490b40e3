/*
 * Shows the log as a read-only, unwrapped text view inside a dialog. Each appendLine call adds one
 * coloured, time-stamped line at the end, built by logLineText, and scrolls to it. The title comes
 * from the language texts and is set again on every language change. Showing the dialog moves the
 * view back to its first line, and firstVisibleLine and plainText read the view's state back.
 */
#include "ui/log_window.h"

#include <QEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "base/text_util.h"
#include "layout/layout_messages.h"

namespace ui {

namespace {
const QColor kInformationColour(0x00, 0x00, 0x80);
const QColor kErrorColour(0x80, 0x00, 0x00);
constexpr int kMaxLineBytes = 1023;
} // namespace

// The text is cut to kMaxLineBytes bytes first, then every trailing CR and LF is stripped. For
// example, "ok\r\n" at 09:05:07 becomes "[09:05:07]    ok".
QString logLineText(const std::string& text, QTime time)
{
    QString body = QString::fromStdString(base::cutUtf8(text, kMaxLineBytes));
    while (body.endsWith('\n') || body.endsWith('\r'))
        body.chop(1);
    return QString::asprintf("[%02d:%02d:%02d]    ", time.hour(), time.minute(), time.second()) + body;
}

LogWindow::LogWindow(const base::TextLookup& texts, QWidget* parent)
    : QDialog(parent), texts_(texts), view_(new QTextEdit(this))
{
    retranslate();
    view_->setReadOnly(true);
    view_->setLineWrapMode(QTextEdit::NoWrap);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(view_);
    resize(560, 300);
}

void LogWindow::appendLine(const std::string& text, base::LogKind kind, QTime time)
{
    QTextCursor cursor(view_->document());
    cursor.movePosition(QTextCursor::End);
    // A block break goes in only between lines, so the document never starts with an empty line
    // and each log line is one block, which is what firstVisibleLine counts.
    if (!view_->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(kind == base::LogKind::Error ? kErrorColour : kInformationColour);
    cursor.insertText(logLineText(text, time), format);
    // Putting the view's cursor at the new end and making it visible scrolls to the newest line,
    // even while the dialog is hidden.
    view_->setTextCursor(cursor);
    view_->ensureCursorVisible();
}

void LogWindow::retranslate()
{
    // A title from the "LOG_DIALOG" section wins; an empty lookup falls back to the layout's log
    // title text.
    std::string title = texts_.lookup("LOG_DIALOG", "Title");
    if (title.empty())
        title = texts_.text(layout::kTextLogTitle);
    setWindowTitle(QString::fromStdString(title));
}

void LogWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void LogWindow::showEvent(QShowEvent* event)
{
    // Opening shows the lines from the first one on.
    QDialog::showEvent(event);
    view_->moveCursor(QTextCursor::Start);
    view_->ensureCursorVisible();
}

int LogWindow::firstVisibleLine() const
{
    // The block under the viewport's top-left corner is taken as the line, counted from 0.
    return view_->cursorForPosition(QPoint(0, 0)).blockNumber();
}

QString LogWindow::plainText() const
{
    return view_->toPlainText();
}

} // namespace ui
