// In-place byte scramblers with a caller key; they hide, they do not protect.
#include "kwendel.h"

void KWAPI KW_SimpleXOR(uint8_t *data, uint32_t length, uint8_t key) {
  for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(data[i] ^ key);
}

void KWAPI KW_SimpleEncrypt(uint8_t *data, uint32_t length, uint8_t key) {
  for (uint32_t i = 0; i < length; ++i)
    data[i] = static_cast<uint8_t>(static_cast<uint8_t>(data[i] + key) ^ key);
}

void KWAPI KW_SimpleDecrypt(uint8_t *data, uint32_t length, uint8_t key) {
  for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>((data[i] ^ key) - key);
}
