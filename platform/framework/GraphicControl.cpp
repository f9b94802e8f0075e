// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/framework/GraphicControl.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include "platform/framework/ApplicationErrors.h"

namespace {

// Maps Qt's modifier keys and held buttons onto the control's shift state.
TShiftState ShiftOf(const QMouseEvent* e)
{
    TShiftState s;
    if (e->modifiers() & Qt::ShiftModifier)
        s.Include(ssShift);
    if (e->modifiers() & Qt::AltModifier)
        s.Include(ssAlt);
    if (e->modifiers() & Qt::ControlModifier)
        s.Include(ssCtrl);
    if (e->buttons() & Qt::LeftButton)
        s.Include(ssLeft);
    if (e->buttons() & Qt::RightButton)
        s.Include(ssRight);
    if (e->buttons() & Qt::MiddleButton)
        s.Include(ssMiddle);
    return s;
}

// Only left, right and middle buttons map; the others return false, and the mouse handlers ignore
// those events.
bool ButtonOf(const QMouseEvent* e, TMouseButton& b)
{
    switch (e->button()) {
    case Qt::LeftButton: b = mbLeft; return true;
    case Qt::RightButton: b = mbRight; return true;
    case Qt::MiddleButton: b = mbMiddle; return true;
    default: return false;
    }
}

}  // namespace

// The widget parent is AParent, or else the owner when the owner is a QWidget.
TGraphicControl::TGraphicControl(TComponent* AOwner, QWidget* AParent)
    : QWidget(AParent ? AParent : dynamic_cast<QWidget*>(AOwner)), TComponent(AOwner)
{
    // Drawing made outside PaintImage asks for a repaint of just the drawn rectangle; during
    // PaintImage the whole image is redrawn and shown afterwards anyway.
    FCanvas.OnDrawn = [this](const TRect& r) {
        if (!FPainting)
            update(QRect(r.Left, r.Top, r.Width(), r.Height()));
    };
    // The font change goes through Perform, so any WndProc override sees CM_FONTCHANGED; the base
    // one invalidates.
    FFont.OnChange = [this](TObject*) { Perform(CM_FONTCHANGED, 0, 0); };
}

TGraphicControl::~TGraphicControl()
{
    // Releases the canvas and drops its callback, which captures this, before the members are
    // destroyed.
    FCanvas.Release();
    FCanvas.OnDrawn = nullptr;
}

void TGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Negative sizes clamp to zero; EnsureImage then rebuilds the image to match.
    setGeometry(ALeft, ATop, std::max(0, AWidth), std::max(0, AHeight));
    EnsureImage();
}

void TGraphicControl::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Invalidate();
}

// Without a parent, showing only records the state and a pending paint instead of opening a
// top-level window; hiding always reaches Qt.
void TGraphicControl::SetVisible(bool Value)
{
    // A control without a parent is not shown as a window of its own.
    if (parentWidget() || !Value)
        setVisible(Value);
    else
        NoteVisible(true);
}

void TGraphicControl::setVisible(bool visible)
{
    NoteVisible(visible);
    QWidget::setVisible(visible);
}

void TGraphicControl::NoteVisible(bool Value)
{
    // Becoming visible marks the image stale, so the next paintEvent repaints it.
    if (Value && !FVisible)
        FNeedsPaint = true;
    FVisible = Value;
}

void TGraphicControl::SetCaption(const std::string& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    Perform(CM_TEXTCHANGED, 0, 0);
}

// A hint set by SetHintLater is composed on first read and then kept.
const std::string& TGraphicControl::Hint() const
{
    if (FComposeHint) {
        FHint = FComposeHint();
        FComposeHint = nullptr;
    }
    return FHint;
}

void TGraphicControl::SetHint(const std::string& Value)
{
    FComposeHint = nullptr;
    FHint = Value;
    ApplyToolTip();
}

// The tooltip is not updated here; the ToolTip event applies the composed hint when it is about to
// be shown.
void TGraphicControl::SetHintLater(std::function<std::string()> Compose)
{
    FComposeHint = std::move(Compose);
}

void TGraphicControl::SetShowHint(bool Value)
{
    FShowHint = Value;
    ApplyToolTip();
}

void TGraphicControl::ApplyToolTip()
{
    const std::string& hint = Hint();
    QString tip = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
    // Carriage returns become line feeds so they break lines in the tooltip.
    tip.replace(QChar(13), QChar(10));
    setToolTip(FShowHint ? tip : QString());
}

// Painting is deferred to paintEvent; Repaint instead redraws the image at once and then schedules
// it to be shown.
void TGraphicControl::Invalidate()
{
    FNeedsPaint = true;
    update();
}

void TGraphicControl::Repaint()
{
    PaintImage();
    update();
}

// Brings the image up to the current size and ratio without repainting it.
const QImage& TGraphicControl::Image()
{
    EnsureImage();
    FCanvas.Release();
    return FImage;
}

std::intptr_t TGraphicControl::Perform(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam)
{
    // Result starts at 0, so a message that no WndProc answers returns 0.
    TMessage m{Msg, WParam, LParam, 0};
    WndProc(m);
    return m.Result;
}

void TGraphicControl::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_FONTCHANGED)
        Invalidate();
}

void TGraphicControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TGraphicControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TGraphicControl::Click()
{
    Fire(OnClick, this);
}

void TGraphicControl::DblClick()
{
    Fire(OnDblClick, this);
}

// Returns true only when the image was rebuilt; the size is at least 1×1, so an empty control
// still has an image. Example: width 101 at ratio 1.5 gives ceil(151.5) = 152 device pixels.
bool TGraphicControl::EnsureImage()
{
    const TSize size{std::max(1, width()), std::max(1, height())};
    const double ratio = devicePixelRatioF();
    if (size == FImageSize && ratio == FImage.devicePixelRatio())
        return false;
    FCanvas.Release();
    // Every device pixel the control touches on the screen, the last one partly at a
    // fractional ratio.
    FImage = QImage(static_cast<int>(std::ceil(size.cx * ratio)), static_cast<int>(std::ceil(size.cy * ratio)),
                    QImage::Format_ARGB32_Premultiplied);
    FImage.fill(Qt::transparent);
    FImageSize = size;
    FCanvas.SetTarget(&FImage, size, TPixelGrid{ratio, {}});
    FNeedsPaint = true;
    return true;
}

void TGraphicControl::PaintImage()
{
    // Re-entry guard: a Paint that leads back here, say through Repaint, returns at once.
    if (FPainting)
        return;
    EnsureImage();
    FPainting = true;
    FCanvas.Release();
    // Opaque controls start from their colour, the others from full transparency.
    FImage.fill(FOpaque ? ToQColor(FColor) : QColor(Qt::transparent));
    FCanvas.Font().Assign(FFont);
    ++FPaintCount;
    // On failure the canvas is released and FPainting reset so later paints are not blocked;
    // FNeedsPaint stays set, so the next paintEvent tries again.
    try {
        Paint();
    } catch (...) {
        FCanvas.Release();
        FPainting = false;
        throw;
    }
    FCanvas.Release();
    FPainting = false;
    FNeedsPaint = false;
}

bool TGraphicControl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        ApplyToolTip();  // the hint may have changed unseen (see SetHintLater)
        break;
    case QEvent::ScreenChangeInternal:  // moved to another screen, perhaps of another ratio
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    case QEvent::DevicePixelRatioChange:  // the screen's own scale changed
#endif
        // Repaints only when the size or ratio actually changed the image.
        if (EnsureImage())
            update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TGraphicControl::paintEvent(QPaintEvent* event)
{
    EnsureImage();  // in case the ratio changed unannounced
    // Failures go to the application's error handler, never through the event loop.
    if (FNeedsPaint)
        GuardedCall([this] { PaintImage(); });
    FCanvas.Release();
    // The image's device pixels under the area, shown one to one.
    const double ratio = FImage.devicePixelRatio();
    const QRect area = event->rect();
    // Example: logical columns 3 to 5 at ratio 1.5 cover device columns floor(4.5) = 4 to ceil(9)
    // − 1 = 8, clipped to the image.
    const QRect pixels =
        QRect(QPoint(static_cast<int>(std::floor(area.left() * ratio)), static_cast<int>(std::floor(area.top() * ratio))),
              QPoint(static_cast<int>(std::ceil((area.right() + 1) * ratio)) - 1,
                     static_cast<int>(std::ceil((area.bottom() + 1) * ratio)) - 1)) &
        FImage.rect();
    // The target is in logical units and the source in device pixels, so each image pixel lands on
    // one screen pixel.
    QPainter p(this);
    p.drawImage(QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio),
                FImage, pixels);
}

void TGraphicControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the image in step with resizes that Qt makes without SetBounds.
    EnsureImage();
}

void TGraphicControl::mousePressEvent(QMouseEvent* event)
{
    TMouseButton b;
    if (!ButtonOf(event, b))
        return;
    const QPoint pos = event->position().toPoint();
    const TShiftState shift = ShiftOf(event);
    // Exceptions from the handlers go to the application's error handler instead of escaping into
    // Qt's event loop.
    GuardedCall([&] { MouseDown(b, shift, pos.x(), pos.y()); });
}

void TGraphicControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    TMouseButton b;
    if (!ButtonOf(event, b))
        return;
    const QPoint pos = event->position().toPoint();
    TShiftState shift = ShiftOf(event);
    // The second press of a double click reaches MouseDown marked ssDouble; DblClick follows only
    // for the left button.
    shift.Include(ssDouble);
    GuardedCall([&] {
        MouseDown(b, shift, pos.x(), pos.y());
        if (b == mbLeft)
            DblClick();
    });
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton b;
    if (!ButtonOf(event, b))
        return;
    const QPoint pos = event->position().toPoint();
    const TShiftState shift = ShiftOf(event);
    GuardedCall([&] {
        MouseUp(b, shift, pos.x(), pos.y());
        // A click fires only for a left release inside the control, so dragging out before
        // releasing cancels it.
        if (b == mbLeft && rect().contains(pos))
            Click();
    });
}
