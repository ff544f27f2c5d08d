/* Grammar of the transaction description language. The listing of each statement is
   written by the builder as the statement is reduced. */
%define api.pure full
%define api.prefix {tnr}
%lex-param {void* scanner}
%parse-param {void* scanner} {tn_build* b}

%code requires {
#include "rule_build.h"
}

%code {
#include <setjmp.h>
#include <stdio.h>

/* More than 499 states on the parser stack is an overflow. */
#define YYINITDEPTH 499
#define YYMAXDEPTH 499

int tnrlex(TNRSTYPE* lval, void* scanner);
void tnr_initial_state(void* scanner);
int tnr_init(tn_build* b, void** scanner_out);
void tnr_buffer(const char* text, size_t length, void* scanner);
int tnrlex_destroy(void* scanner);

static void tnrerror(void* scanner, tn_build* b, const char* message) {
    (void)scanner;
    tn_syntax_error(b, message);
}

#define CHECK(v) do { if (!(v)) YYABORT; } while (0)
}

%union {
    int ival;
    int code;
    void* ptr;
}

%token EMULATOR APPLID TRANID FIND SEARCH SUBSTR MSM RETURN ONINPUT ONOUTPUT AND
%token <code> CMP
%token <ival> INTEGER VAR
%token <ptr> STRING NAME
%token ERROR_TOKEN

%type <ptr> condition expression return body
%type <ival> direction

%left AND
%left '+' '-' '*' '/' '%'

%%

rulebase
    : statement
    | rulebase statement
    ;

statement
    : EMULATOR '(' NAME ')' ';'   { CHECK(tn_add_emulator(b, $3)); tnr_initial_state(scanner); }
    | APPLID ':' body ';'         { CHECK(tn_add_rule(b, 0, $3)); tnr_initial_state(scanner); }
    | TRANID ':' body ';'         { CHECK(tn_add_rule(b, 1, $3)); tnr_initial_state(scanner); }
    ;

body
    : return direction            { CHECK($$ = tn_mk_body(b, NULL, $1, $2)); }
    | condition return direction  { CHECK($$ = tn_mk_body(b, $1, $2, $3)); }
    ;

direction
    : %empty                      { $$ = 1; }
    | ONINPUT                     { $$ = 0; }
    | ONOUTPUT                    { $$ = 1; }
    ;

return
    : RETURN '(' expression ')'   { CHECK($$ = tn_mk_return1(b, $3)); }
    | RETURN '(' expression ',' expression ',' expression ')'
                                  { CHECK($$ = tn_mk_return3(b, $3, $5, $7)); }
    ;

condition
    : FIND '(' expression ',' expression ',' STRING ')'
                                  { CHECK($$ = tn_mk_find(b, $3, $5, $7)); }
    | SEARCH '(' expression ',' expression ',' STRING ')'
                                  { CHECK($$ = tn_mk_search(b, $3, $5, $7)); }
    | MSM '(' STRING ')'          { CHECK($$ = tn_mk_msm(b, $3)); }
    | expression CMP expression   { CHECK($$ = tn_mk_compare(b, $2, $1, $3)); }
    | '(' condition ')'           { $$ = $2; }
    | condition AND condition     { CHECK($$ = tn_mk_and(b, $1, $3)); }
    ;

expression
    : INTEGER                     { CHECK($$ = tn_mk_integer(b, $1)); }
    | STRING                      { CHECK($$ = tn_mk_string(b, $1)); }
    | VAR                         { CHECK($$ = tn_mk_variable(b, $1)); }
    | SUBSTR '(' expression ',' expression ',' expression ')'
                                  { CHECK($$ = tn_mk_substr(b, $3, $5, $7)); }
    | '(' expression ')'          { $$ = $2; }
    | expression '+' expression   { CHECK($$ = tn_mk_arith(b, TN_OP_ADD, $1, $3)); }
    | expression '-' expression   { CHECK($$ = tn_mk_arith(b, TN_OP_SUB, $1, $3)); }
    | expression '*' expression   { CHECK($$ = tn_mk_arith(b, TN_OP_MUL, $1, $3)); }
    | expression '/' expression   { CHECK($$ = tn_mk_arith(b, TN_OP_DIV, $1, $3)); }
    | expression '%' expression   { CHECK($$ = tn_mk_arith(b, TN_OP_MOD, $1, $3)); }
    ;

%%

int tn_parse(tn_build* b, const char* text, size_t length) {
    void* volatile scanner = NULL;
    jmp_buf jump;
    int rc;
    tn_set_fatal_jump(b, &jump);
    if (setjmp(jump)) {
        if (scanner)
            tnrlex_destroy(scanner);
        tn_set_fatal_jump(b, NULL);
        return 2;
    }
    {
        void* s = NULL;
        if (tnr_init(b, &s) != 0) {
            tn_report_fatal(b, "out of dynamic memory in yylex_init()");
            tn_set_fatal_jump(b, NULL);
            return 2;
        }
        scanner = s;
    }
    tnr_buffer(text, length, scanner);
    rc = tnrparse(scanner, b);
    tnrlex_destroy(scanner);
    tn_set_fatal_jump(b, NULL);
    if (rc == 0 && !tn_failed(b))
        return 0;
    return 1;
}
