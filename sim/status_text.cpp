/*
 * Maps the status codes of VISA and of the simulated drivers to their constant names and operator
 * texts, all from one fixed table, kStatuses. statusText and statusName look a code up by scanning
 * the table in order and taking the first row that matches. statusByName scans the same table by
 * name. A code or name missing from the table gives nullopt or an empty view, so adding a status
 * takes just one new row.
 */
#include "sim/status_text.h"

#include <array>

#include "drivers/drv_status.h"

namespace sim {

namespace {

// One table row: the code, the constant's name exactly as spelled in the source, and the UTF-8
// text shown to the operator.
struct StatusEntry {
  ViStatus status;
  std::string_view name;
  std::string_view text;
};

// #name turns the macro argument into a string literal, so each row's name is always the
// constant's own spelling. That spelling is exactly what statusByName compares against.
#define KIVO_STATUS(name, text) StatusEntry{name, #name, text}

// Lookups stop at the first matching row. If two constants shared a value, the earlier row would
// win for both name and text, so row order matters.
const std::array kStatuses{
    KIVO_STATUS(VI_SUCCESS, "Операция выполнена"),
    KIVO_STATUS(VI_SUCCESS_TERM_CHAR, "Чтение закончено по символу конца"),
    KIVO_STATUS(VI_SUCCESS_MAX_CNT, "Прочитано заданное число байтов"),
    KIVO_STATUS(VI_WARN_NULL_OBJECT, "Пустой сеанс"),
    KIVO_STATUS(VI_WARN_NSUP_ATTR_STATE, "Значение атрибута не поддерживается"),
    KIVO_STATUS(VI_WARN_UNKNOWN_STATUS, "Неизвестный код состояния"),
    KIVO_STATUS(VI_SUCCESS_NESTED_SHARED, "Вложенная разделяемая блокировка"),
    KIVO_STATUS(VI_SUCCESS_NESTED_EXCLUSIVE, "Вложенная исключительная блокировка"),
    KIVO_STATUS(VI_ERROR_SYSTEM_ERROR, "Системная ошибка"),
    KIVO_STATUS(VI_ERROR_INV_OBJECT, "Недействительный сеанс"),
    KIVO_STATUS(VI_ERROR_RSRC_LOCKED, "Ресурс заблокирован другим сеансом"),
    KIVO_STATUS(VI_ERROR_INV_EXPR, "Неверное выражение поиска"),
    KIVO_STATUS(VI_ERROR_RSRC_NFOUND, "Ресурс не найден"),
    KIVO_STATUS(VI_ERROR_INV_RSRC_NAME, "Неверное имя ресурса"),
    KIVO_STATUS(VI_ERROR_INV_ACC_MODE, "Неверный режим доступа"),
    KIVO_STATUS(VI_ERROR_TMO, "Истекло время ожидания"),
    KIVO_STATUS(VI_ERROR_CLOSING_FAILED, "Сеанс не удалось закрыть"),
    KIVO_STATUS(VI_ERROR_NSUP_ATTR, "Атрибут не поддерживается"),
    KIVO_STATUS(VI_ERROR_NSUP_ATTR_STATE, "Значение атрибута не поддерживается"),
    KIVO_STATUS(VI_ERROR_ATTR_READONLY, "Атрибут только для чтения"),
    KIVO_STATUS(VI_ERROR_INV_LOCK_TYPE, "Неверный тип блокировки"),
    KIVO_STATUS(VI_ERROR_INV_ACCESS_KEY, "Неверный ключ доступа"),
    KIVO_STATUS(VI_ERROR_ALLOC, "Недостаточно памяти"),
    KIVO_STATUS(VI_ERROR_IO, "Ошибка обмена с прибором"),
    KIVO_STATUS(VI_ERROR_INV_FMT, "Неверный формат"),
    KIVO_STATUS(VI_ERROR_NSUP_FMT, "Формат не поддерживается"),
    KIVO_STATUS(VI_ERROR_NSUP_OPER, "Операция не поддерживается драйвером"),
    KIVO_STATUS(VI_ERROR_USER_BUF, "Неверный буфер пользователя"),
    KIVO_STATUS(VI_ERROR_RSRC_BUSY, "Ресурс занят"),
    KIVO_STATUS(VI_ERROR_INV_PARAMETER, "Неверный параметр"),
    KIVO_STATUS(VI_ERROR_INV_SIZE, "Неверный размер"),
    KIVO_STATUS(VI_ERROR_NIMPL_OPER, "Операция не реализована"),
    KIVO_STATUS(VI_ERROR_SESN_NLOCKED, "Сеанс не заблокирован"),
    KIVO_STATUS(VI_ERROR_PARAMETER1, "Неверный параметр 1"),
    KIVO_STATUS(VI_ERROR_PARAMETER2, "Неверный параметр 2"),
    KIVO_STATUS(VI_ERROR_PARAMETER3, "Неверный параметр 3"),
    KIVO_STATUS(VI_ERROR_PARAMETER4, "Неверный параметр 4"),
    KIVO_STATUS(VI_ERROR_PARAMETER5, "Неверный параметр 5"),
    KIVO_STATUS(VI_ERROR_PARAMETER6, "Неверный параметр 6"),
    KIVO_STATUS(VI_ERROR_PARAMETER7, "Неверный параметр 7"),
    KIVO_STATUS(VI_ERROR_PARAMETER8, "Неверный параметр 8"),
    KIVO_STATUS(VI_ERROR_FAIL_ID_QUERY, "Прибор не опознан по запросу идентификации"),
    KIVO_STATUS(VI_ERROR_INV_RESPONSE, "Неверный ответ прибора"),
    KIVO_STATUS(DRV_WARN_TRANSFER_ABORT, "Передача данных прервана"),
    KIVO_STATUS(DRV_ERROR_NOT_CARRIER, "Ресурс не является носителем мезонинов"),
    KIVO_STATUS(DRV_ERROR_NO_CARRIER, "Сеанс носителя не открыт"),
    KIVO_STATUS(DRV_ERROR_NO_MODULE, "На позиции носителя нет модуля КИВО"),
    KIVO_STATUS(DRV_ERROR_NOT_CONNECTED, "Сеанс модуля не подключен к носителю"),
    KIVO_STATUS(DRV_ERROR_CARRIER_MISMATCH, "Сеанс носителя относится к другому ресурсу"),
    KIVO_STATUS(DRV_ERROR_SELF_TEST_FAILED, "Самоконтроль модуля обнаружил неисправность"),
    KIVO_STATUS(DRV_ERROR_OK_OFF1_FAILED, "Проверка \"ОК отключен 1\" не пройдена"),
    KIVO_STATUS(DRV_ERROR_OK_OFF2_FAILED, "Проверка \"ОК отключен 2\" не пройдена"),
    KIVO_STATUS(DRV_ERROR_OK_OFF3_FAILED, "Проверка \"ОК отключен 3\" не пройдена"),
};

#undef KIVO_STATUS

// Returns a pointer into the static table, which stays valid for the whole run; nullptr when no
// row holds the code.
const StatusEntry* find(ViStatus status) {
  for (const StatusEntry& e : kStatuses)
    if (e.status == status) return &e;
  return nullptr;
}

}  // namespace

// Copies the text into a string that the caller owns.
std::optional<std::string> statusText(ViStatus status) {
  const StatusEntry* e = find(status);
  if (!e) return std::nullopt;
  return std::string(e->text);
}

// The view refers to a string literal in static storage, so the caller may keep it for the life of
// the program; an unknown code gives an empty view.
std::string_view statusName(ViStatus status) {
  const StatusEntry* e = find(status);
  return e ? e->name : std::string_view();
}

// The comparison is exact and case-sensitive: "VI_ERROR_TMO" is found, but "vi_error_tmo" gives
// nullopt.
std::optional<ViStatus> statusByName(std::string_view name) {
  for (const StatusEntry& e : kStatuses)
    if (e.name == name) return e.status;
  return std::nullopt;
}

}  // namespace sim
