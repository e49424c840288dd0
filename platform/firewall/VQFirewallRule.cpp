/*
 * Answers each firewall request with nothing to do, leaving the rule unread.
 */
#include "platform/firewall/VQFirewallRule.h"

bool VQFirewallRuleNeeded() { return false; }

VQFirewallResult VQAddFirewallRule(const VQFirewallRule&) { return VQFirewallResult::notNeeded; }

VQFirewallResult VQRemoveFirewallRule(const VQFirewallRule&) { return VQFirewallResult::notNeeded; }
