// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "charts/UnitChooser.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>

#include "platform/framework/FormatFloat.h"

namespace {

// The custom ratio's starting value, kept until the user changes it.
constexpr double kDefaultCustomRatio = 14.7;

}  // namespace

// Items run Lambda at index 0, then one per fuel, then "AFR custom" last; Unit, SetUnit and
// Changed all rely on this order.
TUnitChooser::TUnitChooser(QWidget* parent) : QWidget(parent)
{
    UnitBox = new QComboBox(this);  // the layout's widget owns them
    UnitBox->setObjectName("UnitBox");
    UnitBox->addItem("Lambda");
    for (const TFuel& fuel : Fuels())
        UnitBox->addItem(QString("AFR %1 %2").arg(fuel.Name, QString::fromStdString(FormatFloat("0.0", fuel.Ratio))));
    UnitBox->addItem("AFR custom");
    RatioBox = new QDoubleSpinBox(this);
    RatioBox->setObjectName("RatioBox");
    RatioBox->setLocale(FormatSettings().Locale);
    RatioBox->setRange(TValueUnit::kMinRatio, TValueUnit::kMaxRatio);
    RatioBox->setDecimals(2);
    RatioBox->setSingleStep(0.1);
    RatioBox->setValue(kDefaultCustomRatio);
    // Enabled only while "AFR custom" is selected (see Changed).
    RatioBox->setEnabled(false);
    RatioBox->setToolTip("Stoichiometric air-fuel ratio");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(UnitBox);
    layout->addWidget(RatioBox);

    connect(UnitBox, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(RatioBox, &QDoubleSpinBox::valueChanged, this, [this] { Changed(); });
}

TValueUnit TUnitChooser::Unit() const
{
    const int index = UnitBox->currentIndex();
    const auto fuels = Fuels();
    // Index -1 (nothing selected) also counts as lambda.
    if (index <= 0)
        return TValueUnit();
    // With three fuels, index 2 gives fuels[1] and index 4 is the custom entry, read from the
    // ratio box.
    if (static_cast<size_t>(index) <= fuels.size())
        return TValueUnit::Afr(fuels[static_cast<size_t>(index - 1)].Ratio);
    return TValueUnit::Afr(RatioBox->value());
}

void TUnitChooser::SetUnit(const TValueUnit& Unit)
{
    // Returning early sends no change signal when the unit is already selected.
    if (Unit == this->Unit())
        return;
    if (!Unit.IsAfr()) {
        UnitBox->setCurrentIndex(0);
        return;
    }
    const auto fuels = Fuels();
    for (size_t i = 0; i < fuels.size(); ++i) {
        if (TValueUnit::Afr(fuels[i].Ratio) == Unit) {
            UnitBox->setCurrentIndex(static_cast<int>(i) + 1);
            return;
        }
    }
    // The ratio is set before switching to the custom entry, so when the index-change signal fires
    // Unit() already gives the requested ratio.
    RatioBox->setValue(Unit.Factor());
    UnitBox->setCurrentIndex(UnitBox->count() - 1);
}

void TUnitChooser::Changed()
{
    // The ratio box is editable only for the last, custom entry.
    RatioBox->setEnabled(UnitBox->currentIndex() == UnitBox->count() - 1);
    if (OnChange)
        OnChange();
}
