#pragma once

#include "World.h"

#include <string>

namespace portal {

// A customer's page, whose "УЧЕТНАЯ КАРТОЧКА ОРГАНИЗАЦИИ" block links the
// registration card, and the card itself ("ИНН</div>", "Контактное лицо</span>",
// "Телефон</span>", "адрес электронной почты</span>").
std::string renderCustomerPage(const Customer& customer, const std::string& base);
std::string renderCustomerCard(const Customer& customer);

}  // namespace portal
