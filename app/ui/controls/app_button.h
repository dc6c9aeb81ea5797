#pragma once

#include <QAbstractButton>
#include <functional>
#include <optional>

#include "core/icon.h"

enum class AppButtonVariant { primary, secondary, plain };

// The one push button of every screen. It is disabled exactly when it has no action.
class AppButton : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // Where the content sits inside the button: icons and label, in widget coordinates.
    struct ContentLayout {
        std::optional<QRect> leadingIcon;
        QRect label;
        std::optional<QRect> trailingIcon;
    };

    static constexpr int iconSize = 18;
    static constexpr int iconGap = 8;

    AppButton(const QString& label, AppButtonVariant variant, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return text(); }
    void setLeadingIcon(std::optional<Icon> icon);
    void setTrailingIcon(std::optional<Icon> icon);
    std::optional<Icon> leadingIcon() const { return m_leadingIcon; }
    std::optional<Icon> trailingIcon() const { return m_trailingIcon; }
    // Nothing (nullptr) disables the button; an action enables it at once.
    void setAction(Action action);
    AppButtonVariant variant() const { return m_variant; }

    // The look for the current state.
    QColor fillColour() const;  // transparent when the variant has no fill
    QColor contentColour() const;
    std::optional<QColor> borderColour() const;
    QMargins padding() const;
    int cornerRadius() const;
    // Opacity of the content-coloured tint laid over the button: hover, press, keyboard focus.
    qreal overlayOpacity() const;
    int shadowDepth() const;
    ContentLayout contentLayout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize contentSize() const;
    void refreshLook();

    AppButtonVariant m_variant;
    std::optional<Icon> m_leadingIcon;
    std::optional<Icon> m_trailingIcon;
    Action m_action;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};
