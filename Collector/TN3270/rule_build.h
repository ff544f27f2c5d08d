/* What the generated scanner and parser call to build the compiled form. The parser and
   scanner are C; the builder behind these calls is C++ and never lets an exception out. */
#ifndef TN_RULE_BUILD_H
#define TN_RULE_BUILD_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tn_build tn_build;

/* Token kinds of the arithmetic operators, as the grammar passes them. */
enum { TN_OP_ADD = 0, TN_OP_SUB, TN_OP_MUL, TN_OP_DIV, TN_OP_MOD };

/* Scanner side. */
void tn_token(tn_build* b, const char* text, size_t length);
void tn_newline(tn_build* b);
int tn_integer(tn_build* b, const char* digits, size_t length);
void tn_string_begin(tn_build* b);
void tn_string_append(tn_build* b, const char* text, size_t length);
void* tn_string_end(tn_build* b);
void* tn_name(tn_build* b, const char* text, size_t length);
/* Looks a variable up; answers its table index or -1 after reporting "Invalid variable". */
int tn_variable(tn_build* b, const char* text, size_t length);
void tn_invalid_character(tn_build* b, const char* text, size_t length);
/* A fatal scanner condition: the message is reported and the compile ends at once. */
void tn_report_fatal(tn_build* b, const char* message);
void tn_set_fatal_jump(tn_build* b, void* jump);
void* tn_fatal_jump(tn_build* b);
int tn_failed(const tn_build* b);

/* Parser side: every maker answers null after reporting an error. */
void tn_syntax_error(tn_build* b, const char* message);
void* tn_mk_integer(tn_build* b, int value);
void* tn_mk_string(tn_build* b, void* text);
void* tn_mk_variable(tn_build* b, int index);
void* tn_mk_arith(tn_build* b, int op, void* left, void* right);
void* tn_mk_compare(tn_build* b, int comparator, void* left, void* right);
void* tn_mk_and(tn_build* b, void* left, void* right);
void* tn_mk_find(tn_build* b, void* row, void* column, void* text);
void* tn_mk_search(tn_build* b, void* row, void* column, void* text);
void* tn_mk_msm(tn_build* b, void* text);
void* tn_mk_substr(tn_build* b, void* offset, void* length, void* string);
void* tn_mk_return1(tn_build* b, void* expression);
void* tn_mk_return3(tn_build* b, void* row, void* column, void* length);
void* tn_mk_body(tn_build* b, void* condition, void* ret, int direction);
/* kind 0 APPLID, 1 TRANID; answers 0 after reporting an error. */
int tn_add_rule(tn_build* b, int kind, void* body);
int tn_add_emulator(tn_build* b, void* name);

/* The driver in the parser file: parses length bytes of text. Answers 0 on success,
   1 on a reported error, 2 on a fatal scanner condition. */
int tn_parse(tn_build* b, const char* text, size_t length);

#ifdef __cplusplus
}
#endif

#endif
