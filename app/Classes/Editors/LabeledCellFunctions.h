#pragma once
// Small pieces several screens share: a callout accessory for a map annotation, the shadowed
// label look, the blue checkmark accessory, and the row shown while searching the network.
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"

class NetReachability;
class UnselectableCell;

// For an annotation that answers "context": a custom button of "BlueCircleCheckmark.png" sized
// to fit; otherwise the platform's detail-disclosure button.
Ref<UIButton> TargetPositionCheckmarkButton(NSObject* annotation);
// The shadowed-label colours on a clear background with the shadow one point below.
void ApplyShadowedLabelStyle(UILabel* label);
// The cell's accessory becomes the blue check, white while the row is highlighted.
void SetCheckmarkAccessoryView(UITableViewCell* cell);
// A row reading "Searching..." in grey italic, or "No Wi-Fi connection" when the network is not
// reachable or only over the cellular link.
Ref<UnselectableCell> SearchingPlaceholderCell(NetReachability* reachability);
