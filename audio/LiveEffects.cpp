/*
 * Names the presets, in order, whose effects need not wait for their whole input.
 */
#include "audio/LiveEffects.h"

#include "effects/EffectPresets.h"

QStringList LiveEffectItems()
{
    QStringList items;
    for (const TEffectPreset &preset : EffectPresets())
        if (!preset.NeedsWholeInput)
            items << QString::fromUtf8(preset.Item);
    return items;
}
