#pragma once
#include <QWidget>

#include <QPointer>

#include "base/prompter.h"

namespace ui {

// Asks with a QMessageBox on the GUI thread; a worker thread waits for the answer.
class QtPrompter final : public base::Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    base::Answer ask(const std::string& text, const std::string& caption, base::Buttons buttons,
                     base::Icon icon) override;

private:
    base::Answer askHere(const std::string& text, const std::string& caption, base::Buttons buttons,
                         base::Icon icon);

    QPointer<QWidget> parent_;
};

} // namespace ui
