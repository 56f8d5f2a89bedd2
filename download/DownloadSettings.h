#pragma once

#include <QString>

constexpr int DefaultDxccAccount = 1;

// The download's own keys of the settings file, which only a hand edit sets.

// "LotwBaseAddress", or the LoTW site when the key is missing; not checked yet.
QString LotwBaseAddressSetting(const QString& settingsPath);

// "PageTimeout" in seconds, or 60 when the key is missing, not a positive number, or the
// settings file cannot be read.
int PageTimeoutSetting(const QString& settingsPath);

// "RetryWaitMsPerSecond": how many milliseconds each second of the waits after a refusal
// lasts, or 1000 when the key is missing or not a positive number. Tests and the demo shorten
// the waits with it.
int RetryWaitMsPerSecondSetting(const QString& settingsPath);

// "DxccAccount": which DXCC award account of the LoTW user the credit lists are read from, 1
// when the key is missing. The window saves it; the command line's --account overrides it.
// Throws std::runtime_error naming the key and its value when that is not a whole number of 1
// or more.
int DxccAccountSetting(const QString& settingsPath);

// A DXCC account number as typed (blanks around it allowed); 0 when it is not a whole number of
// 1 or more.
int ParseDxccAccount(const QString& text);

// The error of a DxccAccount value that is not an account number.
QString InvalidDxccAccountMessage(const QString& value);

// Each DXCC account keeps a credit file of its own. The settings key of account N's path:
// "AdifFile" for the first, "AdifFileAccount<N>" for the others.
QString CreditFileKey(int dxccAccount);

// Where account N's credit file lies when its key is missing: beside the first account's, named
// "<its name without extension>-account-<N>.adi"; the first account's own path for account 1.
QString DefaultAccountCreditFile(const QString& firstAccountFile, int dxccAccount);

// Account N's credit file as the settings file gives it: the value of its key, else its default
// beside the first account's (whose own default is defaultFirst).
QString CreditFileSetting(const QString& settingsPath, int dxccAccount,
                          const QString& defaultFirst);
