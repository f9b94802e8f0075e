// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/AbVInd.h"

#include <algorithm>

#include "platform/framework/FormatFloat.h"
#include "widgets/AbFlashT.h"

using enum TValueIndOption;

TSize ValueIndMinSize(const TValueIndParts& P, TValueIndOptions Options)
{
    // The bevels count on both sides, and only when shown.
    const int Bo = Options.Contains(opBevelOuter) ? 2 * P.OuterBevel : 0;
    const int Bi = Options.Contains(opBevelInner) ? 2 * P.InnerBevel : 0;
    // Worked example: Value 40 by 12, Unit 10 wide, ValueBevel 1, both outer bevels 6: h = 6 + 6 +
    // 12 + 2 = 26 and w = 6 + 6 + 40 + 10 + 2 + 12 = 76; the Value.cy term is close to the three
    // gaps of Value.cy / 3 that the value box and the unit use.
    int h = Bo + Bi + P.Value.cy + 2 * P.ValueBevel;
    int w = std::max(Bo, Bo + Bi + P.Value.cx + P.Unit.cx + 2 * P.ValueBevel + P.Value.cy);
    // Captions add their height; for width they count only the outer bevels.
    if (Options.Contains(opName1)) {
        h += P.Name1.cy;
        w = std::max(w, Bo + P.Name1.cx);
    }
    if (Options.Contains(opName2)) {
        h += P.Name2.cy;
        w = std::max(w, Bo + P.Name2.cx);
    }
    return {w, h};
}

TRect ValueIndValueBox(const TRect& R, const TValueIndParts& P)
{
    // Worked example: R from 0 to 100 with Value 40 by 12, Unit 10 and ValueBevel 1: c = 4, left =
    // (100 - 40 - 10 - 4) / 2 - 4 = 19, giving the box 19..69 by 0..14.
    const int c = P.Value.cy / 3;
    // Centres digits, one gap and unit together in R, then steps left by a gap, so the box has
    // padding c on both sides of the digits.
    const int left = R.Left + (R.Width() - P.Value.cx - P.Unit.cx - c) / 2 - c;
    return {left, R.Top, left + P.Value.cx + 2 * P.ValueBevel + 2 * c, R.Top + 2 * P.ValueBevel + P.Value.cy};
}

std::string FitValueText(std::string_view Pattern, double Value, int Width,
                         const std::function<int(const std::string&)>& TextWidth)
{
    std::string pattern(Pattern);
    // Each pass drops one decimal until the text fits; once DropDecimal leaves the pattern
    // unchanged, the result is empty and nothing is shown.
    for (;;) {
        std::string text = FormatFloat(pattern, Value);
        if (TextWidth(text) <= Width)
            return text;
        std::string fewer = DropDecimal(pattern);
        if (fewer == pattern)
            return {};
        pattern = std::move(fewer);
    }
}

TAbValueInd::TAbValueInd(TComponent* AOwner, QWidget* AParent)
    : TAbAnalogGControl(AOwner, AParent),
      FBevelInner(std::make_unique<TAbSBevel>()),
      FBevelOuter(std::make_unique<TAbSBevel>()),
      FBevelValue(std::make_unique<TAbSBevel>())
{
    // The update begun here ends with the EndUpdate in Loaded.
    BeginUpdate();
    SetBounds(Left(), Top(), 67, 48);
    FBevelInner->SetStyle(bsLowered);
    FBevelInner->SetBevelLine(blInner);
    FBevelOuter->SetStyle(bsRaised);
    FBevelOuter->SetBevelLine(blOuter);
    FBevelValue->SetStyle(bsLowered);
    FBevelValue->SetSpacing(0);
    FBevelValue->SetBevelLine(blNone);
    FBevelValue->SetColor(clBlack);
    FFontValue.SetName("System");
    FFontValue.SetSize(10);
    FFontValue.SetColor(clLime);
    // At design time Loaded runs here, which also ends the update.
    if (Designing())
        Loaded();
}

TAbValueInd::~TAbValueInd()
{
    // The value font's handler captures this; it is cleared before the members are torn down.
    FFontValue.OnChange = nullptr;
    RemoveFlashControl(this);
}

void TAbValueInd::Loaded()
{
    // The base Loaded runs before the handlers are attached, unlike TAbRMeter.
    TAbAnalogGControl::Loaded();
    const auto changed = [this](TObject* s) { ParamChange(s); };
    FFontValue.OnChange = changed;
    FBevelInner->OnChange = changed;
    FBevelOuter->OnChange = changed;
    FBevelValue->OnChange = changed;
    EndUpdate();
}

void TAbValueInd::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    RequestParamChange();
}

void TAbValueInd::SetOptions(TValueIndOptions Value)
{
    FOptions = Value;
    RequestParamChange();
}

void TAbValueInd::SetFontValue(const TFont& Value)
{
    FFontValue.Assign(Value);
    RequestParamChange();
}

void TAbValueInd::ParamChange(TObject* Sender)
{
    TAbAnalogGControl::ParamChange(Sender);
    // Unlike TAbRMeter, this invalidates even during an update.
    Invalidate();
}

// Overflow has no visible effect on this control.
void TAbValueInd::OverflowChanged(int) {}

std::string TAbValueInd::ShownName() const
{
    return JoinNames(FOptions.Contains(TValueIndOption::opName1), FOptions.Contains(TValueIndOption::opName2));
}

std::string TAbValueInd::ShownValueText() const
{
    // The text last drawn, or the formatted value before any draw.
    return FShownValue ? FShownValue->Text : ValueStr();
}

void TAbValueInd::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_FLASH)  // the indicator never blinks
        return;
    TAbAnalogGControl::WndProc(Message);
}

void TAbValueInd::CalcSize()
{
    TCanvas& c = Canvas();
    const TSignalSettings& s = SignalSettings();
    c.Font().Assign(Font());
    FParts.Name1 = c.TextExtent(s.Name1());
    FParts.Name2 = c.TextExtent(s.Name2());
    c.Font().Assign(FFontValue);
    // The value width comes from ValueSizeStr rather than the current value, so the box does not
    // change size with each value.
    FParts.Value = c.TextExtent(s.ValueSizeStr());
    FParts.Unit = c.TextExtent(s.ValueUnit());
    // Without the unit option its width is zero, so neither the minimum size nor the value box
    // leaves room for it.
    if (!FOptions.Contains(opUnit))
        FParts.Unit.cx = 0;
    FParts.OuterBevel = FBevelOuter->TotalWidth();
    FParts.InnerBevel = FBevelInner->TotalWidth();
    FParts.ValueBevel = FBevelValue->TotalWidth();

    const TSize min = ValueIndMinSize(FParts, FOptions);
    min_w = min.cx;
    min_h = min.cy;
    // Autosize sets the exact minimum; otherwise the control only grows to fit and never shrinks.
    if (FAutoSize) {
        if (Width() != min_w || Height() != min_h)
            SetBounds(Left(), Top(), min_w, min_h);
    } else if (min_w > Width() || min_h > Height()) {
        SetBounds(Left(), Top(), std::max(Width(), min_w), std::max(Height(), min_h));
    }
}

void TAbValueInd::Paint()
{
    CalcSize();
    TCanvas& c = Canvas();
    TRect R = ClientRect();
    int a = 0;
    if (FOptions.Contains(opBevelOuter)) {
        FBevelOuter->PaintFilledBevel(c, R);
        a = FBevelOuter->Spacing() / 2;
    }
    c.Brush().Style = bsClear;
    c.Font().Assign(Font());
    auto name = [&](const std::string& text, TSize size) {
        // Each caption takes its height off R's bottom, so Name2, drawn first, sits lowest.
        R.Bottom -= size.cy;
        c.TextOut(R.Left + (R.Width() - size.cx) / 2, R.Bottom + a, text);
    };
    if (FOptions.Contains(opName2))
        name(SignalSettings().Name2(), FParts.Name2);
    if (FOptions.Contains(opName1))
        name(SignalSettings().Name1(), FParts.Name1);
    if (FOptions.Contains(opBevelInner))
        FBevelInner->PaintFilledBevel(c, R);

    c.Font().Assign(FFontValue);
    const int gap = FParts.Value.cy / 3;
    rValue = ValueIndValueBox(R, FParts);
    FBevelValue->PaintFilledBevel(c, rValue);
    // The unit has the digits' typeface in the names' colour.
    c.Font().SetColor(Font().Color());
    c.Brush().Style = bsClear;
    if (FOptions.Contains(opUnit))
        c.TextOut(rValue.Right + gap, rValue.Top, SignalSettings().ValueUnit());
    // The text area is the box less one gap on each side.
    rValue.Left += gap;
    rValue.Right -= gap;
    // Clearing this makes ValueChanged draw even the same text, since the box has just been
    // repainted empty.
    FShownValue.reset();
    ValueChanged();
}

void TAbValueInd::ValueChanged()
{
    TAbAnalogGControl::ValueChanged();
    // Nothing is drawn while hidden outside design, or before Paint has set rValue.
    if (!(Visible() || Designing()) || rValue.IsEmpty())
        return;
    FBox.Cover(Canvas(), rValue);
    TCanvas& b = FBox.Canvas();
    b.Font().Assign(FFontValue);
    // At design time the ValueSizeStr text is shown instead of the value.
    TShownValue shown{Designing() ? SignalSettings().ValueSizeStr()
                                  : FitValueText(SignalSettings().ValueFormat(), Value(), FBox.Width(),
                                                 [&b](const std::string& t) { return b.TextWidth(t); }),
                      rValue};
    // Font and bevel changes repaint the whole control; until then the same text is the same
    // pixels.
    if (shown == FShownValue)
        return;
    b.Brush().Style = bsSolid;
    b.Brush().Color = FBevelValue->Color();
    b.FillRect({0, 0, rValue.Width(), rValue.Height()});
    b.Brush().Style = bsClear;
    // The text is right-aligned in the buffer, over the value bevel's colour.
    b.TextOut(FBox.Width() - b.TextWidth(shown.Text), 0, shown.Text);
    // The buffer reaches the screen at rValue in one step.
    Canvas().Draw(rValue.Left, rValue.Top, FBox);
    // Kept so that an unchanged text and box skip drawing next time.
    FShownValue = std::move(shown);
}
