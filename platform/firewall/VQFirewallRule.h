#pragma once
// The firewall rule that lets a player receive the live presentation's datagrams. On
// Linux no per-program rule exists to be added: a desktop's firewall, when there is
// one, is the user's to configure. So the players ask no question, add nothing and
// remove nothing; no shell and no other program is ever run for it.

#include <string>

#include "foundation/text/VQString.h"

enum class VQFirewallResult {
    notNeeded,  // nothing to do on this system
};

struct VQFirewallRule {
    VQString name;            // the rule's name, as the user would see it
    std::string programPath;  // the program the rule is for
};

// Whether a player must ask the user before it adds a rule (the firewall question).
bool VQFirewallRuleNeeded();
VQFirewallResult VQAddFirewallRule(const VQFirewallRule& rule);
VQFirewallResult VQRemoveFirewallRule(const VQFirewallRule& rule);
