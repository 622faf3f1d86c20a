#pragma once

#include <QProxyStyle>

class QWidget;

namespace ravelin {

// The application's style, and on a push button that has the focus also the
// style's own focus frame, as check boxes and edits show the focus. Fusion
// gives a default button the same highlighted outline with and without the
// focus, so Tab reaching Display would look like nothing happened.
class TFocusFrameStyle final : public QProxyStyle {
public:
    // The button's style from now on, owned by the button.
    explicit TFocusFrameStyle(QWidget& button);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

} // namespace ravelin
