/*
 * A proxy for one push button's style, which draws the button as usual and, while the button has
 * the focus, draws the style's focus frame inside it.
 */
#include "FocusFrameStyle.h"

#include <QStyleOption>
#include <QWidget>

namespace ravelin {

// Built on a new style of the name the button's current style has.
TFocusFrameStyle::TFocusFrameStyle(QWidget& button) : QProxyStyle(button.style()->name())
{
    setParent(&button);
    button.setStyle(this);
}

void TFocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !(option->state & State_HasFocus))
        return;
    QStyleOptionFocusRect frame;
    // Copies the state, palette and the rest from the button's option before the rectangle is set
    // to the focus area.
    frame.QStyleOption::operator=(*option);
    frame.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
    drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
}

} // namespace ravelin
