// The doubly linked lists of handlers: an occurrence's handler list and
// the pending lists. Pushing, popping and unlinking cost the same however
// long the list is.
#include "manager/occurrences/occurrence_internal.h"

void OccLinkPushFront(OccLink **head, OccLink *node) {
  OccLink *first = *head;
  node->prev = nullptr;
  node->next = first;
  if (first) first->prev = node;
  __atomic_store_n(head, node, __ATOMIC_RELEASE);
}

OccLink *OccLinkPopFront(OccLink **head) {
  OccLink *node = *head;
  if (node) OccLinkUnlink(head, node);
  return node;
}

void OccLinkUnlink(OccLink **head, OccLink *node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    __atomic_store_n(head, node->next, __ATOMIC_RELEASE);
  if (node->next) node->next->prev = node->prev;
  node->next = node->prev = nullptr;
}
