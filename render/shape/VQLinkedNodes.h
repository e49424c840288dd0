#pragma once
// Linking and unlinking nodes of the doubly linked lists of the shape model (nodes with
// `next` and `previous`, lists with a head and a tail).

#include <type_traits>

// Links the node in before `before`, at the tail when that is null.
template <class Node>
void VQLinkNodeBefore(Node* node, std::type_identity_t<Node>* before, Node*& head, Node*& tail) {
    node->next = before;
    node->previous = before ? before->previous : tail;
    if (node->previous) {
        node->previous->next = node;
    } else {
        head = node;
    }
    if (before) {
        before->previous = node;
    } else {
        tail = node;
    }
}

template <class Node>
void VQUnlinkNode(Node* node, Node*& head, Node*& tail) {
    if (node->previous) {
        node->previous->next = node->next;
    } else {
        head = node->next;
    }
    if (node->next) {
        node->next->previous = node->previous;
    } else {
        tail = node->previous;
    }
    node->next = node->previous = nullptr;
}
