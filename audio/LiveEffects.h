#pragma once

#include <QStringList>

// The effects that can run live: every one but those that need their whole
// input before they give anything ("Reverse"). In list order.
QStringList LiveEffectItems();
