/*
 * Keeps the text lookup subscription for as long as the bridge lives. Each notification sends a
 * synchronous LanguageChange event to every widget in the application.
 */
#include "ui/language_change.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace ui {

LanguageChangeBridge::LanguageChangeBridge(base::TextLookup& texts, QObject* parent)
    : QObject(parent), subscription_(texts.subscribe([] {
          const auto widgets = QApplication::allWidgets();
          for (QWidget* widget : widgets) {
              QEvent change(QEvent::LanguageChange);
              QCoreApplication::sendEvent(widget, &change);
          }
      }))
{
}

} // namespace ui
