// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/accessible_click_label.h"

#include "ui/app/click_label.h"

#include <QAccessibleWidget>

namespace {

// Lets assistive tools read and press a ClickLabel as a button. Qt asks the installed factory for
// an interface, text() supplies the name, and doAction() runs the label's click(), which sends the
// same signals as the mouse.
class AccessibleClickLabel : public QAccessibleWidget {
public:
    explicit AccessibleClickLabel(ClickLabel* label) : QAccessibleWidget(label, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override {
        // No input event is involved here, so a press on a disabled label has to be turned down by
        // hand.
        if (actionName == pressAction() && widget()->isEnabled())
            static_cast<ClickLabel*>(widget())->click();
    }

    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        // A letter of the letter bar has its caption as its name when no other was given.
        if (t == QAccessible::Name && s.isEmpty())
            s = static_cast<ClickLabel*>(widget())->text();
        return s;
    }
};

QAccessibleInterface* clickLabelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ClickLabel") && object && object->isWidgetType())
        return new AccessibleClickLabel(static_cast<ClickLabel*>(object));
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

void installClickLabelAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(clickLabelFactory);
        return true;
    }();
    (void)installed;
}
