#pragma once

#include "World.h"

#include <string>

namespace portal {

// The card of a purchase plan ("Период планирования</div>", "Статус размещения</div>",
// "Наименование организации</div>", the ">Заказчик<" link) and its print form
// (the positions table after "</table><br><br>", the small-business section).
std::string renderPurchasePlanPage(const World& world, const Plan& plan, const std::string& base);
std::string renderPurchasePlanPrintForm(const World& world, const Plan& plan);

}  // namespace portal
