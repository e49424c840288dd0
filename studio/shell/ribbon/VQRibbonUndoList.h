#pragma once
// The undo and redo buttons' drop-down lists: the action descriptions the document
// hands over (newest first) go into every button of the command, and the number of
// actions the author picked in one of them is taken by the command once.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class VQRibbonModel;
struct VQRibbonElement;

// Replaces the actions of every undo button of the command (sub-items too); an action
// picked earlier is forgotten.
void VQSetUndoActions(VQRibbonModel& model, int32_t commandId, const std::vector<std::string>& actions);
// The number of actions picked in a list of the command (1 for the first entry), or -1
// when the button itself (or a key) sent it; every button of the command is back at -1.
int32_t VQTakePickedActions(VQRibbonModel& model, int32_t commandId);
// The entry picked in an undo button's list (0-based): the command then undoes this
// entry and every newer one. False for an entry the list does not have.
bool VQPickUndoAction(VQRibbonElement& button, int32_t entry);
// Every undo button of the command with the name of the category that holds it (empty for
// a tab button), in the ribbon's order: the Designer's Theme and Presentation categories
// each hold one of the pair.
std::vector<std::pair<std::string, const VQRibbonElement*>> VQFindUndoButtons(VQRibbonModel& model, int32_t commandId);
