#include "ui/qt_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace ui {

namespace {

QMessageBox::StandardButtons standardButtons(base::Buttons buttons)
{
    switch (buttons) {
    case base::Buttons::Ok:
        return QMessageBox::Ok;
    case base::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case base::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case base::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case base::Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(base::Icon icon)
{
    switch (icon) {
    case base::Icon::Information:
        return QMessageBox::Information;
    case base::Icon::Warning:
        return QMessageBox::Warning;
    case base::Icon::Error:
        return QMessageBox::Critical;
    case base::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The button Enter presses: never the answer that destroys or discards
// something (a question's Yes may remove tracks or stop a write; a No may
// drop a layout), so questions default to No or Cancel.
QMessageBox::StandardButton defaultButton(base::Buttons buttons)
{
    switch (buttons) {
    case base::Buttons::Ok:
        return QMessageBox::Ok;
    case base::Buttons::YesNo:
        return QMessageBox::No;
    case base::Buttons::OkCancel:
    case base::Buttons::YesNoCancel:
        return QMessageBox::Cancel;
    case base::Buttons::RetryCancel:
        return QMessageBox::Retry;
    }
    return QMessageBox::NoButton;
}

base::Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return base::Answer::Ok;
    case QMessageBox::Yes:
        return base::Answer::Yes;
    case QMessageBox::No:
        return base::Answer::No;
    case QMessageBox::Retry:
        return base::Answer::Retry;
    default:
        return base::Answer::Cancel;
    }
}

} // namespace

base::Answer QtPrompter::askHere(const std::string& text, const std::string& caption, base::Buttons buttons,
                                 base::Icon icon)
{
    QMessageBox box(boxIcon(icon), QString::fromStdString(caption.empty() ? "Sonatrix" : caption),
                    QString::fromStdString(text), standardButtons(buttons), parent_.data());
    box.setDefaultButton(defaultButton(buttons));
    return answerOf(box.exec());
}

base::Answer QtPrompter::ask(const std::string& text, const std::string& caption, base::Buttons buttons,
                             base::Icon icon)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread())
        return askHere(text, caption, buttons, icon);
    base::Answer answer = base::Answer::Cancel;
    QMetaObject::invokeMethod(
        app, [&] { answer = askHere(text, caption, buttons, icon); }, Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace ui
