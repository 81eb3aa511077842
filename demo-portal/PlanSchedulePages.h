#pragma once

#include "World.h"

#include <string>

namespace portal {

// The card of a plan-schedule ("?printFormId=", "Сведения о плане-графике</h2>",
// "Финансовый год планирования</span>", "Статус</span>", "Наименование Заказчика</span>"
// with "&#034;" and its link) and its print form (the positions table after the
// second "</table><br>", "№" heading rows, a row of one-character column
// numbers, multi-code positions, the ">Всего для осуществления закупок" row
// followed by more rows of the same table body).
std::string renderPlanSchedulePage(const World& world, const Plan& plan, const std::string& base);
std::string renderPlanSchedulePrintForm(const World& world, const Plan& plan);

}  // namespace portal
