#include "items/item.h"

#include "items/holder.h"

namespace Tsumiki {

TItem::~TItem() = default;

void TItem::setHolder(boost::shared_ptr<THolder> holder) { this->holder = holder; }

void TItem::setAttribute(std::string, std::string) {}

void TItem::addChild(boost::shared_ptr<TItem>) {}

bool TItem::execute() { return true; }

std::string TItem::getGuideWord() { return std::string(); }

int TItem::currentKeyCode() {
  auto root = holder.lock();
  return root ? root->getCurrentKeyCode() : 0;
}

int TItem::currentKeyKind() {
  auto root = holder.lock();
  return root ? root->getCurrentKeyKind() : Down;
}

}  // namespace Tsumiki
