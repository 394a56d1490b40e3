#pragma once
#include <QObject>

#include "base/text_lookup.h"

namespace ui {

// Re-applies every window's texts when the application's text lookup is
// reloaded (a language switch): each widget receives QEvent::LanguageChange.
// Every Sonatrix view answers it in changeEvent() by calling its
// retranslate(), the same function that set its texts when it was built, so
// a switch needs no restart.
class LanguageChangeBridge final : public QObject {
    Q_OBJECT
public:
    explicit LanguageChangeBridge(base::TextLookup& texts, QObject* parent = nullptr);

private:
    base::TextLookup::Subscription subscription_;
};

} // namespace ui
